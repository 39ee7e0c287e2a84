#include <cerrno>
#include <string>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

using namespace std::string_literals;

constexpr const char* listPath = "/c/bbs/files.bbs";

TEST_P(ChannelBlockTest, OutputReachesTheFileOnlyInFullBlocksOrAtClose) {
  fs.putFile(listPath, "old list\r\n");
  blocked.openForOutput("files.bbs", channel3);
  // Lines that fill the buffer exactly: still nothing written, and the old
  // list is still there, since the cut waits for the first write.
  const auto filling = linesFilling(block);
  for (const auto& line : filling) blocked.writeLine(channel3, Text::fromBytes(line));
  EXPECT_EQ(bytesOf(listPath), "old list\r\n");
  EXPECT_EQ(fs.calls(FsOp::writeAt), 0);
  blocked.writeLine(channel3, "b");
  EXPECT_EQ(bytesOf(listPath), crLfJoined(filling));
  blocked.closeChannel(channel3);
  EXPECT_EQ(bytesOf(listPath), crLfJoined(filling) + "b\r\n");
  EXPECT_EQ(fs.openHandles(), 0);
}

TEST_F(ChannelsTest, BytesAreWrittenUnchangedWithTheChannelsLineEnd) {
  const struct {
    LineEnd lineEnd;
    std::string written;
  } cases[] = {
      {LineEnd::crLf, "\r\nA\x1A\0B\r\n"s},
      {LineEnd::lf, "\nA\x1A\0B\n"s},
      {LineEnd::cr, "\rA\x1A\0B\r"s},
  };
  for (const auto& c : cases) {
    channels.openForOutput("out.txt", channel1, c.lineEnd);
    channels.writeLine(channel1, "");
    channels.writeLine(channel1, Text::fromBytes("A\x1A\0B"s));
    channels.closeChannel(channel1);
    EXPECT_EQ(bytesOf("/c/bbs/out.txt"), c.written);
  }
}

TEST_F(ChannelsTest, AnOutputFileOpenedAndClosedIsEmptyAndCreatedInLowerCase) {
  fs.putFile(listPath, "old list\r\n");
  channels.openForOutput("FILES.BBS", channel1);
  channels.closeChannel(channel1);
  EXPECT_EQ(bytesOf(listPath), "");
  channels.openForOutput("FilesA.Bbs", channel1);
  channels.closeChannel(channel1);
  EXPECT_EQ(bytesOf("/c/bbs/filesa.bbs"), "");
}

TEST_F(ChannelsTest, AppendCutsOnlyTheRunOfMarksThatEndsTheFile) {
  const std::string marks(1100, '\x1A');
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"plain file", "A\r\n", "A\r\nC\r\n"},
      {"empty file", "", "C\r\n"},
      {"mark last", "A\r\n\x1A", "A\r\nC\r\n"},
      {"a run of marks last", "A\r\n\x1A\x1A\x1A", "A\r\nC\r\n"},
      {"marks only", "\x1A\x1A", "C\r\n"},
      {"a run longer than a block", "A\r\n" + marks, "A\r\nC\r\n"},
      {"a mark followed by text is text",
       "A\r\n\x1A"
       "old\r\n",
       "A\r\n\x1A"
       "old\r\nC\r\n"},
      {"a mark inside a line and a run last",
       "A\x1A"
       "B\x1A\x1A",
       "A\x1A"
       "BC\r\n"},
      {"a long run followed by text", "A" + marks + "B", "A" + marks + "BC\r\n"},
  };
  for (const std::size_t readLimit : {std::size_t{1} << 20, std::size_t{3}}) {
    fs.limitReads(readLimit);
    for (const auto& c : cases) {
      fs.putFile("/c/bbs/tgs.log", c.before);
      channels.openForAppend("tgs.log", channel2);
      channels.writeLine(channel2, "C");
      channels.closeChannel(channel2);
      EXPECT_EQ(bytesOf("/c/bbs/tgs.log"), c.after) << c.what << readLimit;
    }
  }
}

TEST_F(ChannelsTest, AppendOpenedAndClosedCreatesAMissingFileAndLeavesAnOldOneAlone) {
  channels.openForAppend("tgs.old", channel1);
  channels.closeChannel(channel1);
  EXPECT_EQ(bytesOf("/c/bbs/tgs.old"), "");
  for (const std::string before : {"A\r\nB\r\n", "A\r\n\x1A",
                                   "A\r\n\x1A"
                                   "stale"}) {
    fs.putFile("/c/bbs/tgs.log", before);
    channels.openForAppend("tgs.log", channel1);
    channels.closeChannel(channel1);
    EXPECT_EQ(bytesOf("/c/bbs/tgs.log"), before);
  }
  EXPECT_EQ(fs.calls(FsOp::writeAt) + fs.calls(FsOp::truncate), 0);
}

TEST_P(ChannelBlockTest, AFullDiskClosesAndFreesTheChannelAndARefusedWriteDropsTheBuffer) {
  const std::size_t half = block / 2;
  const auto filling = linesFilling(block);
  const struct {
    const char* what;
    std::function<void()> arm;
    std::optional<ErrorNumber> number;
    bool stillOpen;
    std::string onDisk;
  } cases[] = {
      {"short write", [&] { fs.shortWrite(1, half); }, ErrorNumber::diskFull, false,
       crLfJoined(filling).substr(0, half)},
      {"no space", [&] { fs.failCall(FsOp::writeAt, 1, ENOSPC); }, ErrorNumber::diskFull, false,
       ""},
      {"quota", [&] { fs.failCall(FsOp::writeAt, 1, EDQUOT); }, ErrorNumber::diskFull, false, ""},
      {"refused", [&] { fs.failCall(FsOp::writeAt, 1, EIO); }, ErrorNumber::pathFileAccessError,
       true, ""},
      {"locked", [&] { fs.failCall(FsOp::writeAt, 1, EAGAIN); }, ErrorNumber::permissionDenied,
       true, ""},
  };
  for (const auto& c : cases) {
    fs.putFile(listPath, "old");
    blocked.openForOutput("files.bbs", channel3);
    c.arm();
    // The line after a full buffer sends the buffer to the file.
    for (const auto& line : filling) blocked.writeLine(channel3, Text::fromBytes(line));
    EXPECT_EQ(errorOf([&] { blocked.writeLine(channel3, "a"); }), c.number) << c.what;
    EXPECT_EQ(blocked.isOpen(channel3), c.stillOpen) << c.what;
    EXPECT_EQ(bytesOf(listPath), c.onDisk) << c.what;
    if (c.stillOpen) {
      // The block held at the refusal is gone, and the line that met it
      // was never added.
      blocked.writeLine(channel3, "next");
      blocked.closeChannel(channel3);
      EXPECT_EQ(bytesOf(listPath), "next\r\n") << c.what;
    }
    EXPECT_EQ(fs.openHandles(), 0) << c.what;
  }
}

TEST_F(ChannelsTest, CloseFreesTheChannelEvenWhenItsLastWriteFails) {
  const struct {
    FsOp op;
    int errnoValue;
    std::optional<ErrorNumber> number;
  } cases[] = {
      {FsOp::writeAt, ENOSPC, ErrorNumber::diskFull},
      {FsOp::writeAt, EACCES, ErrorNumber::pathFileAccessError},
      {FsOp::close, EIO, ErrorNumber::pathFileAccessError},
      {FsOp::truncate, EIO, ErrorNumber::pathFileAccessError},
  };
  for (const auto& c : cases) {
    channels.openForOutput("out.txt", channel1);
    channels.writeLine(channel1, "x");
    fs.failCall(c.op, 1, c.errnoValue);
    EXPECT_EQ(errorOf([&] { channels.closeChannel(channel1); }), c.number);
    EXPECT_FALSE(channels.isOpen(channel1));
    EXPECT_EQ(fs.openHandles(), 0);
  }
  EXPECT_EQ(errorOf([&] { channels.closeChannel(channel1); }), std::nullopt);
  EXPECT_EQ(errorOf([&] { channels.closeChannel(ChannelNumber{0}); }), std::nullopt);
}

TEST_F(ChannelsTest, CloseAllStopsAtAFailureAndASecondCallClosesTheRest) {
  channels.openForOutput("one.txt", channel1);
  channels.openForOutput("two.txt", channel2);
  channels.writeLine(channel1, "1");
  channels.writeLine(channel2, "2");
  fs.failCall(FsOp::writeAt, 1, ENOSPC);
  EXPECT_EQ(errorOf([&] { channels.closeAllChannels(); }), ErrorNumber::diskFull);
  EXPECT_FALSE(channels.isOpen(channel1));
  EXPECT_TRUE(channels.isOpen(channel2));
  channels.closeAllChannels();
  EXPECT_FALSE(channels.isOpen(channel2));
  EXPECT_EQ(bytesOf("/c/bbs/two.txt"), "2\r\n");
}

TEST_F(ChannelsTest, ASyncedChannelAndDirectorySurviveAPowerCut) {
  fs.putFile(listPath, "old");
  channels.openForOutput("tgs.log", channel2);
  channels.writeLine(channel2, "*line");
  channels.syncChannel(channel2);
  channels.openForOutput("files.bbs", channel3);
  channels.syncChannel(channel3);  // the pending cut is done and made durable
  channels.syncDirectoryOf("tgs.log");
  channels.writeLine(channel2, "unsynced");
  fs.powerCut(CutPolicy{});
  EXPECT_EQ(fs.files(),
            (std::map<std::string, std::string>{{"/c/bbs/tgs.log", "*line\r\n"}, {listPath, ""}}));
}

TEST_F(ChannelsTest, AFailedSyncRaises57) {
  channels.openForOutput("tgs.log", channel2);
  fs.failCall(FsOp::sync, 1, EIO);
  EXPECT_EQ(errorOf([&] { channels.syncChannel(channel2); }), ErrorNumber::deviceIoError);
  fs.failCall(FsOp::syncDirectory, 1, EIO);
  EXPECT_EQ(errorOf([&] { channels.syncDirectoryOf("tgs.log"); }), ErrorNumber::deviceIoError);
  EXPECT_EQ(errorOf([&] { channels.syncDirectoryOf("nodir\\x"); }), ErrorNumber::pathNotFound);
  EXPECT_EQ(errorOf([&] { channels.syncChannel(ChannelNumber{9}); }),
            ErrorNumber::badFileNameOrNumber);
}

}  // namespace
}  // namespace tagsmith
