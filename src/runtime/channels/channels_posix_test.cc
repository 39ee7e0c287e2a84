// The error numbers the job relies on, met on the real file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"
#include "runtime/fs/posix_fs.h"
#include "testing/channel_numbers.h"
#include "testing/error_of.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

// Runs the channels on a real directory that serves as drive C. The member channels is built from
// fs, drives and notices, so it is declared after them; that also makes it the first to be
// destroyed, while they still exist.
class ChannelsOnDiskTest : public ::testing::Test {
 protected:
  ChannelsOnDiskTest() {
    // Drives count from A as 0, so index 2 is C, and a bare name such as "ul.log" lands in the
    // test directory.
    drives.roots[2] = dir.path();
    drives.currentDrive = 'C';
    dir.writeFile("ul.log", "Jane Roe UL D:\\X.ZIP (1), 14 Mar 93\r\n");
    dir.writeFile("files.bbs", "OLD.ZIP  old\r\n");
    dir.writeFile("filesa.bbs", "NEW.ZIP  new\r\n");
  }

  TestDir dir;
  PosixFileSystem fs;
  DriveTable drives;
  Notices notices;
  Channels channels{fs, drives, notices};
};

TEST_F(ChannelsOnDiskTest, MissingDirectoryAndMissingFileAreTold) {
  for (const auto& open :
       {std::function<void()>([&] { channels.openForInput("no\\ul.log", channel1); }),
        std::function<void()>([&] { channels.openForOutput("no\\x", channel1); }),
        std::function<void()>([&] { channels.openForAppend("no\\x", channel1); })}) {
    EXPECT_EQ(errorOf(open), ErrorNumber::pathNotFound);
  }
  EXPECT_EQ(errorOf([&] { channels.openForInput("tgs.old", channel1); }),
            ErrorNumber::fileNotFound);
  EXPECT_EQ(errorOf([&] { channels.deleteFile("tgs.old"); }), ErrorNumber::fileNotFound);
  EXPECT_EQ(errorOf([&] { channels.renameFile("tgs.old", "x"); }), ErrorNumber::fileNotFound);
  EXPECT_FALSE(channels.isOpen(channel1));
}

// The tests run as root on the build machines, and root may write any
// file: the write bits are what makes a file read-only here.
TEST_F(ChannelsOnDiskTest, AReadOnlyFileIsRefusedWith75EvenToRoot) {
  ASSERT_EQ(::chmod((dir / "files.bbs").c_str(), 0444), 0);
  EXPECT_EQ(errorOf([&] { channels.openForOutput("FILES.BBS", channel1); }),
            ErrorNumber::pathFileAccessError);
  EXPECT_EQ(errorOf([&] { channels.openForAppend("files.bbs", channel1); }),
            ErrorNumber::pathFileAccessError);
  EXPECT_EQ(errorOf([&] { channels.deleteFile("files.bbs"); }), ErrorNumber::pathFileAccessError);
  EXPECT_EQ(dir.readFile("files.bbs"), "OLD.ZIP  old\r\n");
  channels.openForInput("files.bbs", channel1);
  EXPECT_FALSE(channels.atEndOfFile(channel1));
}

// The host's own calls for a note: given on the open file, read back by
// name, taken off.  A disk that keeps no user attributes refuses the first.
TEST_F(ChannelsOnDiskTest, ANoteIsGivenReadAndTakenOff) {
  const std::string note = "user.tagsmith";
  channels.openForAppend("filesa.bbs", channel3);
  if (!channels.noteOnOpen(channel3, note, "entry")) {
    channels.closeChannel(channel3);
    GTEST_SKIP() << dir.path() << " keeps no user attributes";
  }
  channels.closeChannel(channel3);
  EXPECT_EQ(channels.noteOf("FILESA.BBS", note), "entry");
  EXPECT_TRUE(channels.noteDurably("filesa.bbs", note, "later"));
  EXPECT_EQ(channels.noteOf("filesa.bbs", note), "later");
  channels.dropNote("filesa.bbs", note);
  EXPECT_EQ(channels.noteOf("filesa.bbs", note), std::nullopt);
  EXPECT_EQ(channels.noteOf("files.bbs", note), std::nullopt);
  EXPECT_EQ(dir.readFile("filesa.bbs"), "NEW.ZIP  new\r\n");
}

// POSIX rename() silently replaces an existing target, so this refusal has to come from Channels,
// which must also see that FILES.BBS is the files.bbs on disk.
TEST_F(ChannelsOnDiskTest, RenameOntoAnExistingNameIs58AndTouchesNeither) {
  EXPECT_EQ(errorOf([&] { channels.renameFile("FILESA.BBS", "FILES.BBS"); }),
            ErrorNumber::fileAlreadyExists);
  EXPECT_EQ(dir.readFile("files.bbs"), "OLD.ZIP  old\r\n");
  EXPECT_EQ(dir.readFile("filesa.bbs"), "NEW.ZIP  new\r\n");
  channels.deleteFile("files.bbs");
  channels.renameFile("filesa.bbs", "FILES.BBS");
  EXPECT_EQ(dir.readFile("files.bbs"), "NEW.ZIP  new\r\n");
  EXPECT_FALSE(dir.exists("filesa.bbs"));
  // The new name was given in upper case but is stored in lower case, which only a case-sensitive
  // file system can show.
  EXPECT_FALSE(dir.exists("FILES.BBS"));
}

TEST_F(ChannelsOnDiskTest, NamesDifferingInCaseAreOneFileOpenOrNot) {
  channels.openForInput("ul.log", channel1);
  EXPECT_EQ(errorOf([&] { channels.openForOutput("UL.LOG", channel2); }),
            ErrorNumber::fileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { channels.deleteFile("Ul.Log"); }), ErrorNumber::fileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { channels.renameFile("UL.LOG", "tgs.old"); }),
            ErrorNumber::fileAlreadyOpen);
  EXPECT_TRUE(dir.exists("ul.log"));
  channels.closeChannel(channel1);
  channels.renameFile("UL.LOG", "tgs.old");
  EXPECT_TRUE(dir.exists("tgs.old"));
}

TEST_F(ChannelsOnDiskTest, LinesWrittenAppendedAndReadBack) {
  dir.writeFile("tgs.log", "*first\r\n\x1A");
  channels.openForAppend("tgs.log", channel2);
  channels.writeLine(channel2, "*second");
  channels.closeChannel(channel2);
  EXPECT_EQ(dir.readFile("tgs.log"), "*first\r\n*second\r\n");
  channels.openForOutput("out.txt", channel3, LineEnd::lf);
  for (int i = 0; i < 100; ++i) channels.writeLine(channel3, "0123456789");
  channels.syncChannel(channel3);
  channels.closeChannel(channel3);
  channels.syncDirectoryOf("out.txt");
  channels.openForInput("OUT.TXT", channel1);
  Text line;
  int lines = 0;
  while (!channels.atEndOfFile(channel1)) {
    channels.readLine(channel1, line);
    EXPECT_EQ(line, Text("0123456789"));
    ++lines;
  }
  EXPECT_EQ(lines, 100);
  EXPECT_EQ(channels.lineEndOf(channel1), LineEnd::lf);
}

// A lock held by another process: the child takes it and waits until the
// parent closes the pipe.
TEST_F(ChannelsOnDiskTest, AFileLockedByAnotherProcessIs70) {
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const std::string logPath = dir / "ul.log";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(release[1]);
    const int fd = ::open(logPath.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char ok = (fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);
    ::_exit(0);
  }
  ::close(release[0]);
  char ok = 'n';
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(errorOf([&] { channels.openForInput("ul.log", channel1); }),
            ErrorNumber::permissionDenied);
  EXPECT_EQ(errorOf([&] { channels.openForAppend("ul.log", channel1); }),
            ErrorNumber::permissionDenied);
  ::close(release[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  channels.openForInput("ul.log", channel1);
  EXPECT_TRUE(channels.isOpen(channel1));
}

}  // namespace
}  // namespace tagsmith
