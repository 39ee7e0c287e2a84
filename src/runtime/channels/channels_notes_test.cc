#include <cerrno>
#include <optional>
#include <string>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

const std::string note = "user.tagsmith";

// A note given on the open file is there once it is closed, is read back
// by name, follows the file through a rename, and is taken off again.
TEST_F(ChannelsTest, ANoteGoesWithTheFileUntilItIsTakenOff) {
  channels.openForOutput("filesa.bbs", channel3);
  channels.writeLine(channel3, "new");
  EXPECT_TRUE(channels.noteOnOpen(channel3, note, "first"));
  EXPECT_TRUE(channels.noteOnOpen(channel3, note, "second"));
  channels.closeChannel(channel3);
  channels.renameFile("filesa.bbs", "files.bbs");

  EXPECT_EQ(channels.noteOf("files.bbs", note), "second");
  EXPECT_EQ(channels.noteOf("filesa.bbs", note), std::nullopt);
  channels.dropNote("files.bbs", note);
  EXPECT_EQ(channels.noteOf("files.bbs", note), std::nullopt);
  channels.dropNote("files.bbs", note);
  channels.dropNote("filesa.bbs", note);
  EXPECT_EQ(bytesOf("/c/bbs/files.bbs"), "new\r\n");
}

TEST_F(ChannelsTest, ANoteGivenByNameIsMadeDurable) {
  fs.putFile("/c/bbs/filesa.bbs", "new\r\n");
  EXPECT_TRUE(channels.noteDurably("filesa.bbs", note, "entry"));
  fs.powerCut(CutPolicy{});
  EXPECT_EQ(fs.extendedAttributes("/c/bbs/filesa.bbs").at(note), "entry");
  EXPECT_EQ(errorOf([&] { (void)channels.noteDurably("gone.bbs", note, "entry"); }),
            ErrorNumber::fileNotFound);
}

// A file system that keeps no user attributes takes no note, and the
// caller keeps its facts elsewhere; a note that cannot be given or read
// for another reason stops the run.
TEST_F(ChannelsTest, ANoteADiskCannotKeepIsRefusedAndAFailingOneRaises) {
  fs.putFile("/c/bbs/filesa.bbs", "new\r\n");
  fs.refuseExtendedAttributes("user.");
  channels.openForAppend("filesa.bbs", channel3);
  EXPECT_FALSE(channels.noteOnOpen(channel3, note, "entry"));
  channels.closeChannel(channel3);
  EXPECT_FALSE(channels.noteDurably("filesa.bbs", note, "entry"));
  EXPECT_EQ(channels.noteOf("filesa.bbs", note), std::nullopt);

  const struct {
    int errnoValue;
    ErrorNumber number;
  } cases[] = {{ENOSPC, ErrorNumber::diskFull}, {EIO, ErrorNumber::pathFileAccessError}};
  for (const auto& c : cases) {
    channels.openForAppend("filesa.bbs", channel3);
    fs.failCall(FsOp::setExtendedAttribute, 1, c.errnoValue);
    EXPECT_EQ(errorOf([&] { (void)channels.noteOnOpen(channel3, note, "entry"); }), c.number);
    channels.closeChannel(channel3);
  }
  fs.failCall(FsOp::extendedAttribute, 1, EIO);
  EXPECT_EQ(errorOf([&] { (void)channels.noteOf("filesa.bbs", note); }),
            ErrorNumber::pathFileAccessError);
  fs.failCall(FsOp::removeExtendedAttribute, 1, EIO);
  EXPECT_EQ(errorOf([&] { channels.dropNote("filesa.bbs", note); }),
            ErrorNumber::pathFileAccessError);
}

// A list kept read-only is still replaced, and its new list, given the
// same rights, takes no note from a process that is not root.
TEST_F(ChannelsTest, AFileThatItsRightsKeepFromANoteTakesNone) {
  ASSERT_TRUE(fs.becomeUser(7, 70).ok());
  channels.openForOutput("filesa.bbs", channel3);
  fs.setAttributes("/c/bbs/filesa.bbs", 7, 70, 0444);
  EXPECT_FALSE(channels.noteOnOpen(channel3, note, "entry"));
  channels.closeChannel(channel3);
  EXPECT_FALSE(channels.noteDurably("filesa.bbs", note, "entry"));
  channels.dropNote("filesa.bbs", note);
}

}  // namespace
}  // namespace tagsmith
