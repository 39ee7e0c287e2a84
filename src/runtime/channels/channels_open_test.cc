#include <cerrno>
#include <string>

#include "testing/channels_fixture.h"
#include "testing/host_fs_wrapper.h"

namespace tagsmith {
namespace {

// The values index the expected[] arrays below, so they must stay in the order of the input,
// output and append columns.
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
  void open(Mode mode, const Text& name, ChannelNumber channel) {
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
  constexpr ChannelNumber none{0};
  constexpr ChannelNumber unopened{1};
  constexpr ChannelNumber taken{9};
  constexpr ChannelNumber pastLast{256};
  channels.openForInput("ul.log", taken);
  const struct {
    const char* name;
    ChannelNumber channel;
    std::optional<ErrorNumber> number;
  } cases[] = {
      {"", none, ErrorNumber::badFileNameOrNumber},
      {"KYBD:", unopened, ErrorNumber::deviceUnavailable},
      {"lpt1:report", none, ErrorNumber::badFileNameOrNumber},
      {"COM2:", taken, ErrorNumber::fileAlreadyOpen},
      {"a+b", none, ErrorNumber::badFileName},
      {"*.log", taken, ErrorNumber::badFileName},
      {"..\\..\\x", unopened, ErrorNumber::badFileName},
      {"nodir\\ul.log", none, ErrorNumber::badFileNameOrNumber},
      {"nodir\\ul.log", pastLast, ErrorNumber::badFileNameOrNumber},
      {"nodir\\ul.log", taken, ErrorNumber::fileAlreadyOpen},
      {"nodir\\ul.log", unopened, ErrorNumber::pathNotFound},
      {"q:\\ul.log", unopened, ErrorNumber::deviceUnavailable},
  };
  for (const Mode mode : {Mode::input, Mode::output, Mode::append}) {
    for (const auto& c : cases) {
      EXPECT_EQ(errorOf([&] { open(mode, c.name, c.channel); }), c.number)
          << c.name << " on " << c.channel.number() << " mode " << static_cast<int>(mode);
    }
  }
  EXPECT_FALSE(channels.isOpen(channel1));
}

TEST_F(ChannelsOpenTest, TheHostsAnswerDecidesTheNumber) {
  const struct {
    const char* what;
    const char* name;
    std::optional<ErrorNumber> input, output, append;
  } cases[] = {
      {"missing file", "new.txt", ErrorNumber::fileNotFound, {}, {}},
      {"read-only file",
       "ro.txt",
       {},
       ErrorNumber::pathFileAccessError,
       ErrorNumber::pathFileAccessError},
      {"a directory", "sub", ErrorNumber::pathFileAccessError, ErrorNumber::pathFileAccessError,
       ErrorNumber::pathFileAccessError},
      {"locked by another process", "locked.txt", ErrorNumber::permissionDenied,
       ErrorNumber::permissionDenied, ErrorNumber::permissionDenied},
  };
  for (const auto& c : cases) {
    const std::optional<ErrorNumber> expected[] = {c.input, c.output, c.append};
    for (const Mode mode : {Mode::input, Mode::output, Mode::append}) {
      EXPECT_EQ(errorOf([&] { open(mode, c.name, channel1); }), expected[static_cast<int>(mode)])
          << c.what << " mode " << static_cast<int>(mode);
      EXPECT_EQ(channels.isOpen(channel1), !expected[static_cast<int>(mode)]) << c.what;
      channels.closeChannel(channel1);
    }
  }
  EXPECT_EQ(bytesOf("/c/bbs/ro.txt"), "read only\r\n");
  EXPECT_EQ(fs.openHandles(), 0);
}

TEST_F(ChannelsOpenTest, RefusedOpensOnTheHostFollowTheTable) {
  const struct {
    const char* what;
    const char* name;
    int errnoValue;
    std::optional<ErrorNumber> input, output, append;
  } cases[] = {
      {"no room for a new entry", "new.txt", ENOSPC, ErrorNumber::fileNotFound,
       ErrorNumber::tooManyFiles, ErrorNumber::tooManyFiles},
      {"creation refused", "new.txt", EACCES, ErrorNumber::fileNotFound,
       ErrorNumber::pathFileAccessError, ErrorNumber::pathFileAccessError},
      {"creation fails otherwise", "new.txt", EIO, ErrorNumber::fileNotFound,
       ErrorNumber::pathFileAccessError, ErrorNumber::pathFileAccessError},
      {"no handle left", "ul.log", EMFILE, ErrorNumber::fileNotFound, ErrorNumber::tooManyFiles,
       ErrorNumber::pathFileAccessError},
      {"access refused", "ul.log", EACCES, ErrorNumber::pathFileAccessError,
       ErrorNumber::pathFileAccessError, ErrorNumber::pathFileAccessError},
      {"lock conflict", "ul.log", EAGAIN, ErrorNumber::permissionDenied,
       ErrorNumber::permissionDenied, ErrorNumber::permissionDenied},
  };
  for (const auto& c : cases) {
    const std::optional<ErrorNumber> expected[] = {c.input, c.output, c.append};
    for (const Mode mode : {Mode::input, Mode::output, Mode::append}) {
      fs.failCall(FsOp::open, 1, c.errnoValue);
      EXPECT_EQ(errorOf([&] { open(mode, c.name, channel1); }), expected[static_cast<int>(mode)])
          << c.what << " mode " << static_cast<int>(mode);
      EXPECT_FALSE(channels.isOpen(channel1));
    }
    EXPECT_EQ(fs.fileBytes("/c/bbs/new.txt"), std::nullopt) << c.what;
  }
  EXPECT_EQ(bytesOf("/c/bbs/ul.log"), "log\r\n");
}

TEST_F(ChannelsOpenTest, AnAppendWhosePositioningCannotReadLeavesTheFileAsItWas) {
  const struct {
    FsOp op;
    int errnoValue;
    std::optional<ErrorNumber> number;
  } cases[] = {{FsOp::readAt, EIO, ErrorNumber::pathFileAccessError},
               {FsOp::readAt, EAGAIN, ErrorNumber::permissionDenied},
               {FsOp::size, EIO, ErrorNumber::pathFileAccessError}};
  for (const auto& c : cases) {
    fs.failCall(c.op, 1, c.errnoValue);
    EXPECT_EQ(errorOf([&] { channels.openForAppend("ul.log", channel2); }), c.number);
    EXPECT_FALSE(channels.isOpen(channel2));
    EXPECT_EQ(fs.openHandles(), 0);
  }
  EXPECT_EQ(bytesOf("/c/bbs/ul.log"), "log\r\n");
}

TEST_F(ChannelsOpenTest, AFileOpenElsewhereMayBeReadAgainButNotWritten) {
  channels.openForInput("ul.log", channel1);
  channels.openForInput("C:\\BBS\\UL.LOG", channel2);
  EXPECT_EQ(errorOf([&] { channels.openForOutput("UL.LOG", channel3); }),
            ErrorNumber::fileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { channels.openForAppend("\\bbs\\ul.log", channel3); }),
            ErrorNumber::fileAlreadyOpen);
  channels.openForOutput("tgs.log", channel3);
  EXPECT_EQ(errorOf([&] { channels.openForInput("TGS.LOG", ChannelNumber{4}); }), std::nullopt);
  EXPECT_EQ(errorOf([&] { channels.openForOutput("tgs.log", ChannelNumber{5}); }),
            ErrorNumber::fileAlreadyOpen);
  EXPECT_FALSE(channels.isOpen(ChannelNumber{5}));
}

// Other processes' locks are asked after only for a file that was there
// before the open: one the open makes was no other process's when opened.
TEST_F(ChannelsOpenTest, OnlyAFileThatWasThereIsAskedAfterOtherProcessesLocks) {
  class LockQuestions final : public HostFileSystemWrapper {
   public:
    using HostFileSystemWrapper::HostFileSystemWrapper;
    bool lockedByOther(HostHandle file, HostAccess access) override {
      ++asked;
      return HostFileSystemWrapper::lockedByOther(file, access);
    }
    int asked = 0;
  } disk(fs);
  Channels on(disk, drives, notices);
  on.openForOutput("new.txt", channel1);
  EXPECT_EQ(disk.asked, 0);
  on.openForOutput("ul.log", channel2);
  EXPECT_EQ(disk.asked, 1);
  EXPECT_EQ(errorOf([&] { on.openForAppend("locked.txt", channel3); }),
            ErrorNumber::permissionDenied);
  EXPECT_EQ(disk.asked, 2);
}

}  // namespace
}  // namespace tagsmith
