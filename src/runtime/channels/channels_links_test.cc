#include <cerrno>
#include <map>
#include <string>

#include "runtime/fs/access_list.h"
#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

// A list shared through a link is replaced where the link leads: the new
// list is made beside the shared one, the old one deleted there, and the
// rename puts the new one in its place.  The link stays as it was, and
// the names stand there only where they are placed through its ends.
TEST_F(ChannelsTest, AListThatIsALinkIsReplacedWhereItLeads) {
  fs.putFile("/c/shared/games.bbs", "old\r\n");
  fs.makeLink("/c/bbs/files.bbs", "../shared/games.bbs");
  const LinkEnds ends = channels.linkEndsOf("files.bbs", {"filesa.bbs"});
  const PlacedName list{"files.bbs", ends};
  const PlacedName newList{"filesa.bbs", ends};
  EXPECT_EQ(channels.hostPathOf(list), "/c/shared/games.bbs");
  EXPECT_EQ(channels.hostPathOf("files.bbs"), "/c/bbs/files.bbs");

  channels.openForOutput(newList, channel3);
  channels.writeLine(channel3, "new");
  channels.closeChannel(channel3);
  EXPECT_EQ(bytesOf("/c/shared/filesa.bbs"), "new\r\n");
  EXPECT_EQ(errorOf([&] { channels.renameFile(newList, list); }), ErrorNumber::fileAlreadyExists);
  channels.deleteFile(list);
  channels.renameFile(newList, list);
  channels.syncDirectoryOf(list);

  EXPECT_EQ(fs.linkTarget("/c/bbs/files.bbs").value, "../shared/games.bbs");
  EXPECT_EQ(bytesOf("/c/shared/games.bbs"), "new\r\n");
  EXPECT_EQ(fs.files(), (std::map<std::string, std::string>{{"/c/shared/games.bbs", "new\r\n"}}));
}

// A run cut short after the shared list was deleted leaves the link
// leading nowhere and the new list beside where it led: the next run
// still finds both there.  Names without a link stand for themselves.
TEST_F(ChannelsTest, ALinkThatLeadsNowhereStillNamesThePlaceOfItsList) {
  fs.putFile("/c/shared/filesa.bbs", "new\r\n");
  fs.makeLink("/c/bbs/files.bbs", "/c/shared/games.bbs");
  fs.putFile("/c/bbs/filesa.bbs", "not this one\r\n");
  const LinkEnds ends = channels.linkEndsOf("files.bbs", {"filesa.bbs"});
  const PlacedName list{"files.bbs", ends};
  const PlacedName newList{"filesa.bbs", ends};
  EXPECT_FALSE(channels.exists(list));
  EXPECT_TRUE(channels.exists(newList));
  channels.renameFile(newList, list);
  EXPECT_EQ(bytesOf("/c/shared/games.bbs"), "new\r\n");
  EXPECT_EQ(bytesOf("/c/bbs/filesa.bbs"), "not this one\r\n");

  fs.putFile("/c/bbs/other.bbs", "plain\r\n");
  const LinkEnds noLink = channels.linkEndsOf("other.bbs", {"filesa.bbs"});
  EXPECT_EQ(channels.hostPathOf({"filesa.bbs", noLink}), "/c/bbs/filesa.bbs");
}

TEST_F(ChannelsTest, AChainOfLinksWithoutAnEndIsRefused) {
  fs.makeLink("/c/bbs/files.bbs", "loop.bbs");
  fs.makeLink("/c/bbs/loop.bbs", "files.bbs");
  EXPECT_EQ(errorOf([&] { (void)channels.linkEndsOf("files.bbs", {"filesa.bbs"}); }),
            ErrorNumber::pathFileAccessError);
}

// Only a link or a shared name goes; a file of its own, a missing name,
// what the link led to and the file's other name stay.
TEST_F(ChannelsTest, DropForeignNameRemovesALinkOrASharedNameAndNothingElse) {
  fs.putFile("/c/victim", "theirs");
  fs.makeLink("/c/bbs/TGS.LOG", "/c/victim");
  fs.makeLink("/c/bbs/tgs.new", "/c/nowhere");
  fs.putFile("/c/notes.txt", "notes");
  fs.makeHardLink("/c/notes.txt", "/c/bbs/FILESA.BBS");
  fs.putFile("/c/bbs/tgs.old", "backup");
  const auto dropped = [&](const char* name) -> std::optional<std::pair<std::string, int>> {
    const auto gone = channels.dropForeignName(name);
    if (!gone) return std::nullopt;
    return std::pair{gone->hostPath, static_cast<int>(gone->sharedBy)};
  };
  EXPECT_EQ(dropped("tgs.log"), std::pair(std::string("/c/bbs/TGS.LOG"), 0));
  EXPECT_EQ(dropped("tgs.new"), std::pair(std::string("/c/bbs/tgs.new"), 0));
  EXPECT_EQ(dropped("filesa.bbs"), std::pair(std::string("/c/bbs/FILESA.BBS"), 2));
  EXPECT_EQ(dropped("tgs.old"), std::nullopt);
  EXPECT_EQ(dropped("ul.log"), std::nullopt);
  EXPECT_EQ(fs.files(),
            (std::map<std::string, std::string>{
                {"/c/bbs/tgs.old", "backup"}, {"/c/notes.txt", "notes"}, {"/c/victim", "theirs"}}));
  fs.makeLink("/c/bbs/ul.log", "/c/victim");
  fs.failCall(FsOp::remove, 1, EACCES);
  EXPECT_EQ(errorOf([&] { (void)channels.dropForeignName("ul.log"); }),
            ErrorNumber::pathFileAccessError);
}

// Run as the board's user, which may not give a file away: the group and
// mode are kept and the owner is named in a notice.  The owner's write bit
// stays, for the writes that follow.
TEST_F(ChannelsTest, ANewFileKeepsTheRightsItMayAndNamesTheRest) {
  fs.putFile("/c/bbs/files.bbs", "old\r\n");
  fs.setAttributes("/c/bbs/files.bbs", 2000, 100, 0440);
  fs.runAs(1000, {100});
  channels.openForOutput("filesa.bbs", channel3);
  channels.keepAttributesOf(channel3, "files.bbs");
  channels.writeLine(channel3, "new");
  channels.closeChannel(channel3);
  const HostStatus made = fs.status("/c/bbs/filesa.bbs").value;
  EXPECT_EQ(std::make_tuple(made.owner, made.group, made.mode),
            std::make_tuple(1000U, 100U, 0640U));
  EXPECT_EQ(notices.text(),
            "tagsmith: /c/bbs/files.bbs: the owner (uid 2000) could not be kept on the new file: "
            "Operation not permitted\n");

  Notices quiet;
  Channels asOwner{fs, drives, quiet};
  fs.setAttributes("/c/bbs/files.bbs", 1000, 200, 0664);
  asOwner.openForAppend("filesa.bbs", channel3);
  asOwner.keepAttributesOf(channel3, "files.bbs");
  asOwner.closeChannel(channel3);
  EXPECT_EQ(quiet.text(),
            "tagsmith: /c/bbs/files.bbs: the group (gid 200) could not be kept on the new file: "
            "Operation not permitted\n");
  EXPECT_EQ(fs.status("/c/bbs/filesa.bbs").value.mode, 0664U);
}

// On a disk mounted without access lists each new file gets one line, the
// list it could not take named there, and its group the rights of the
// list's group:: entry rather than those of its mask.  The model is read
// where a channel has it open or opened for the purpose.
TEST_F(ChannelsTest, AnAccessListThatCannotBeKeptIsOneNoticeAndNoRightGained) {
  using Tag = AccessList::Tag;
  const std::string list = AccessList::valueOf({{Tag::owner, 6, 0},
                                                {Tag::user, 6, 61236},
                                                {Tag::group, 4, 0},
                                                {Tag::mask, 6, 0},
                                                {Tag::other, 4, 0}});
  for (const char* name : {"files.bbs", "ul.log"}) {
    fs.putFile(std::string("/c/bbs/") + name, "old\r\n");
    fs.putExtendedAttribute(std::string("/c/bbs/") + name, "system.posix_acl_access", list);
    fs.putExtendedAttribute(std::string("/c/bbs/") + name, "user.sum", "1");
  }
  fs.refuseExtendedAttributes("system.posix_acl_access");
  channels.openForInput("files.bbs", channel1);
  channels.openForOutput("filesa.bbs", channel3);
  channels.keepAttributesOf(channel3, "files.bbs");
  channels.openForOutput("tgs.log", ChannelNumber{4});
  channels.keepAttributesOf(ChannelNumber{4}, "ul.log");
  channels.closeAllChannels();
  for (const char* made : {"/c/bbs/filesa.bbs", "/c/bbs/tgs.log"}) {
    EXPECT_EQ(fs.status(made).value.mode, 0644U) << made;
    EXPECT_EQ(fs.extendedAttributes(made), (std::map<std::string, std::string>{{"user.sum", "1"}}));
  }
  const std::string lost =
      ": the new file could not keep the access list "
      "user::rw-,user:61236:rw-,group::r--,mask::rw-,other::r--: Operation not supported\n";
  EXPECT_EQ(notices.text(), "tagsmith: /c/bbs/files.bbs" + lost + "tagsmith: /c/bbs/ul.log" + lost);
  EXPECT_EQ(fs.openHandles(), 0);
}

}  // namespace
}  // namespace tagsmith
