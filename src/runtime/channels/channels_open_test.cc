#include <cerrno>
#include <string>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

enum class Mode { input, output, append };

class ChannelsOpenTest : public ChannelsTest {
 protected:
  ChannelsOpenTest() {
    fs.putFile("/c/bbs/ul.log", "log\r\n");
    fs.putFile("/c/bbs/ro.txt", "read only\r\n");
    fs.setWritable("/c/bbs/ro.txt", false);
    fs.putFile("/c/bbs/locked.txt", "locked\r\n");
    fs.setLockedByOther("/c/bbs/locked.txt", true);
    fs.makeDirectory("/c/bbs/sub");
  }
  void open(Mode mode, const Text& name, int channel) {
    switch (mode) {
      case Mode::input:
        return channels.openForInput(name, channel);
      case Mode::output:
        return channels.openForOutput(name, channel);
      case Mode::append:
        return channels.openForAppend(name, channel);
    }
  }
};

TEST_F(ChannelsOpenTest, ChecksRunInTheirFixedOrder) {
  channels.openForInput("ul.log", 9);
  const struct {
    const char* name;
    int channel;
    int number;
  } cases[] = {
      {"", 0, err::badFileNameOrNumber},
      {"KYBD:", 1, err::deviceUnavailable},
      {"lpt1:report", 0, err::badFileNameOrNumber},
      {"COM2:", 9, err::fileAlreadyOpen},
      {"a+b", 0, err::badFileName},
      {"*.log", 9, err::badFileName},
      {"..\\..\\x", 1, err::badFileName},
      {"nodir\\ul.log", 0, err::badFileNameOrNumber},
      {"nodir\\ul.log", 256, err::badFileNameOrNumber},
      {"nodir\\ul.log", 9, err::fileAlreadyOpen},
      {"nodir\\ul.log", 1, err::pathNotFound},
      {"q:\\ul.log", 1, err::deviceUnavailable},
  };
  for (const Mode mode : {Mode::input, Mode::output, Mode::append}) {
    for (const auto& c : cases) {
      EXPECT_EQ(errorOf([&] { open(mode, c.name, c.channel); }), c.number)
          << c.name << " on " << c.channel << " mode " << static_cast<int>(mode);
    }
  }
  EXPECT_FALSE(channels.isOpen(1));
}

TEST_F(ChannelsOpenTest, TheHostsAnswerDecidesTheNumber) {
  const struct {
    const char* what;
    const char* name;
    int input, output, append;
  } cases[] = {
      {"missing file", "new.txt", err::fileNotFound, 0, 0},
      {"read-only file", "ro.txt", 0, err::pathFileAccessError, err::pathFileAccessError},
      {"a directory", "sub", err::pathFileAccessError, err::pathFileAccessError,
       err::pathFileAccessError},
      {"locked by another process", "locked.txt", err::permissionDenied, err::permissionDenied,
       err::permissionDenied},
  };
  for (const auto& c : cases) {
    const int expected[] = {c.input, c.output, c.append};
    for (const Mode mode : {Mode::input, Mode::output, Mode::append}) {
      EXPECT_EQ(errorOf([&] { open(mode, c.name, 1); }), expected[static_cast<int>(mode)])
          << c.what << " mode " << static_cast<int>(mode);
      EXPECT_EQ(channels.isOpen(1), expected[static_cast<int>(mode)] == 0) << c.what;
      channels.closeChannel(1);
    }
  }
  EXPECT_EQ(bytesOf("/c/bbs/ro.txt"), "read only\r\n");
  EXPECT_EQ(fs.openHandles(), 0);
}

TEST_F(ChannelsOpenTest, RefusedOpensOnTheHostFollowTheTable) {
  const struct {
    const char* what;
    const char* name;
    int error;
    int input, output, append;
  } cases[] = {
      {"no room for a new entry", "new.txt", ENOSPC, err::fileNotFound, err::tooManyFiles,
       err::tooManyFiles},
      {"creation refused", "new.txt", EACCES, err::fileNotFound, err::pathFileAccessError,
       err::pathFileAccessError},
      {"creation fails otherwise", "new.txt", EIO, err::fileNotFound, err::pathFileAccessError,
       err::pathFileAccessError},
      {"no handle left", "ul.log", EMFILE, err::fileNotFound, err::tooManyFiles,
       err::pathFileAccessError},
      {"access refused", "ul.log", EACCES, err::pathFileAccessError, err::pathFileAccessError,
       err::pathFileAccessError},
      {"lock conflict", "ul.log", EAGAIN, err::permissionDenied, err::permissionDenied,
       err::permissionDenied},
  };
  for (const auto& c : cases) {
    const int expected[] = {c.input, c.output, c.append};
    for (const Mode mode : {Mode::input, Mode::output, Mode::append}) {
      fs.failCall(FsOp::open, 1, c.error);
      EXPECT_EQ(errorOf([&] { open(mode, c.name, 1); }), expected[static_cast<int>(mode)])
          << c.what << " mode " << static_cast<int>(mode);
      EXPECT_FALSE(channels.isOpen(1));
    }
    EXPECT_EQ(fs.fileBytes("/c/bbs/new.txt"), std::nullopt) << c.what;
  }
  EXPECT_EQ(bytesOf("/c/bbs/ul.log"), "log\r\n");
}

TEST_F(ChannelsOpenTest, AnAppendWhosePositioningCannotReadLeavesTheFileAsItWas) {
  const struct {
    FsOp op;
    int error;
    int number;
  } cases[] = {{FsOp::readAt, EIO, err::pathFileAccessError},
               {FsOp::readAt, EAGAIN, err::permissionDenied},
               {FsOp::size, EIO, err::pathFileAccessError}};
  for (const auto& c : cases) {
    fs.failCall(c.op, 1, c.error);
    EXPECT_EQ(errorOf([&] { channels.openForAppend("ul.log", 2); }), c.number);
    EXPECT_FALSE(channels.isOpen(2));
    EXPECT_EQ(fs.openHandles(), 0);
  }
  EXPECT_EQ(bytesOf("/c/bbs/ul.log"), "log\r\n");
}

TEST_F(ChannelsOpenTest, AFileOpenElsewhereMayBeReadAgainButNotWritten) {
  channels.openForInput("ul.log", 1);
  channels.openForInput("C:\\BBS\\UL.LOG", 2);
  EXPECT_EQ(errorOf([&] { channels.openForOutput("UL.LOG", 3); }), err::fileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { channels.openForAppend("\\bbs\\ul.log", 3); }), err::fileAlreadyOpen);
  channels.openForOutput("tgs.log", 3);
  EXPECT_EQ(errorOf([&] { channels.openForInput("TGS.LOG", 4); }), 0);
  EXPECT_EQ(errorOf([&] { channels.openForOutput("tgs.log", 5); }), err::fileAlreadyOpen);
  EXPECT_FALSE(channels.isOpen(5));
}

}  // namespace
}  // namespace tagsmith
