// Holding writers off a file before it is deleted, and deleting it while
// a channel still reads it.
#include <cerrno>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

// How the host's refusals of a hold reach the job: a host that cannot
// hold writers off lets the run go on with one notice; a writer that keeps
// the file open, or any other failure, stops it.
TEST_F(ChannelsTest, AHoldTheHostRefusesGoesOnOrStopsByWhy) {
  fs.putFile("/c/bbs/files.bbs", "A\r\n");
  fs.putFile("/c/bbs/tgs.old", "A\r\n");
  const std::string noLeases =
      "tagsmith: /c/bbs: the file system keeps no leases; other writers cannot be held off a "
      "file before it is deleted, and what they write to it after may be lost\n";
  const auto notOwner = [](const std::string& file) {
    return "tagsmith: /c/bbs/" + file +
           ": only its owner can hold other writers off before it is deleted; what another "
           "process writes to it after may be lost\n";
  };
  const auto keptOpen = [](const std::string& file) {
    return "tagsmith: /c/bbs/" + file +
           ": another process keeps it open for writing; the run stops here and leaves it in "
           "place\n";
  };
  const struct {
    int errnoValue;
    std::optional<ErrorNumber> number;
    std::string told;  // by holds on two files of the directory that meet it
  } cases[] = {
      {EINVAL, {}, noLeases},
      {ENOSYS, {}, noLeases},
      {EACCES, {}, notOwner("files.bbs") + notOwner("tgs.old")},
      {EAGAIN, ErrorNumber::permissionDenied, keptOpen("files.bbs") + keptOpen("tgs.old")},
      {EIO, ErrorNumber::pathFileAccessError, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errnoValue);
    Notices told;
    Channels fresh(fs, drives, told);
    for (const char* file : {"files.bbs", "tgs.old"}) {
      fresh.openForInput(file, channel1);
      fs.failCall(FsOp::holdOffWriters, 1, c.errnoValue);
      bool held = true;
      EXPECT_EQ(errorOf([&] {
                  held = fresh.holdOffWriters(channel1, WriterWait{std::chrono::seconds(10)});
                }),
                c.number);
      if (!c.number) {
        EXPECT_FALSE(held);
      }
      fresh.closeChannel(channel1);
    }
    EXPECT_EQ(told.text(), c.told);
  }
  EXPECT_EQ(errorOf([&] {
              (void)channels.holdOffWriters(channel1, WriterWait{std::chrono::seconds(10)});
            }),
            ErrorNumber::badFileNameOrNumber);
  channels.openForOutput("new.txt", channel2);
  EXPECT_EQ(errorOf([&] {
              (void)channels.holdOffWriters(channel2, WriterWait{std::chrono::seconds(10)});
            }),
            ErrorNumber::badFileMode);
}

TEST_F(ChannelsTest, AFileDeletedWhileOpenIsReadOnAndItsNameGiven) {
  fs.putFile("/c/bbs/FILES.BBS", "A\r\n");
  channels.openForInput("files.bbs", channel1);
  Text line;
  channels.readLine(channel1, line);
  const HostHandle board = fs.openOrCreate("/c/bbs/FILES.BBS", HostAccess::write).value;
  channels.deleteOpenFile(channel1);
  EXPECT_FALSE(fs.fileBytes("/c/bbs/FILES.BBS"));
  ASSERT_TRUE(fs.writeAt(board, 3, "B\r\n", 3).ok());
  ASSERT_TRUE(channels.hasGrown(channel1));
  channels.readLine(channel1, line);
  EXPECT_EQ(std::string(line.bytes()), "B");
  channels.closeChannel(channel1);
  // What takes its place bears its spelling.
  channels.openForOutput("files.bbs", channel2);
  channels.closeChannel(channel2);
  EXPECT_TRUE(fs.fileBytes("/c/bbs/FILES.BBS"));

  // A read-only file is refused as deleteFile refuses it; one gone already
  // is 53 to the job's deletion and nothing to the recovery's drop.
  fs.putFile("/c/bbs/locked.bbs", "A\r\n");
  fs.setWritable("/c/bbs/locked.bbs", false);
  channels.openForInput("locked.bbs", channel1);
  EXPECT_EQ(errorOf([&] { channels.deleteOpenFile(channel1); }), ErrorNumber::pathFileAccessError);
  fs.setWritable("/c/bbs/locked.bbs", true);
  ASSERT_TRUE(fs.remove("/c/bbs/locked.bbs").ok());
  EXPECT_EQ(errorOf([&] { channels.deleteOpenFile(channel1); }), ErrorNumber::fileNotFound);
  EXPECT_EQ(errorOf([&] { channels.dropOpenFile(channel1); }), std::nullopt);
  (void)fs.close(board);
}

}  // namespace
}  // namespace tagsmith
