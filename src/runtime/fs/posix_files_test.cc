#include "runtime/fs/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "testing/test_dir.h"

namespace tagsmith {
namespace {

class PosixFilesTest : public ::testing::Test {
 protected:
  TestDir dir;
};

TEST_F(PosixFilesTest, RenameNeverReplacesAnExistingTarget) {
  dir.writeFile("filesa.bbs", "new list");
  dir.writeFile("files.bbs", "old list");
  EXPECT_EQ(posix::renameNoReplace(dir / "filesa.bbs", dir / "files.bbs").errnoValue, EEXIST);
  EXPECT_EQ(dir.readFile("filesa.bbs"), "new list");
  EXPECT_EQ(dir.readFile("files.bbs"), "old list");

  ASSERT_TRUE(posix::remove(dir / "files.bbs").ok());
  EXPECT_TRUE(posix::renameNoReplace(dir / "filesa.bbs", dir / "files.bbs").ok());
  EXPECT_FALSE(dir.exists("filesa.bbs"));
  EXPECT_EQ(dir.readFile("files.bbs"), "new list");

  EXPECT_EQ(posix::renameNoReplace(dir / "gone", dir / "other").errnoValue, ENOENT);
  EXPECT_EQ(posix::remove(dir / "gone").errnoValue, ENOENT);
}

TEST_F(PosixFilesTest, OpenCreatesOnlyWhenAskedAndNeverOpensADirectory) {
  EXPECT_EQ(posix::open(dir / "tgs.log", HostAccess::read, false).errnoValue, ENOENT);
  EXPECT_FALSE(dir.exists("tgs.log"));
  const HostResult<HostHandle> created = posix::open(dir / "tgs.log", HostAccess::readWrite, true);
  ASSERT_TRUE(created.ok());
  const HostHandle handle = created.value;
  // A descriptor left open across an exec would keep the file busy in
  // whatever program the sysop starts next.
  EXPECT_NE(::fcntl(handle.id(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(posix::size(handle).value, 0);
  EXPECT_TRUE(posix::close(handle).ok());
  EXPECT_TRUE(dir.exists("tgs.log"));

  dir.makeDirectory("uploads");
  for (const HostAccess access : {HostAccess::read, HostAccess::write, HostAccess::readWrite}) {
    EXPECT_EQ(posix::open(dir / "uploads", access, false).errnoValue, EISDIR);
  }
  EXPECT_EQ(posix::open(dir / "missing/tgs.log", HostAccess::write, true).errnoValue, ENOENT);
}

TEST_F(PosixFilesTest, PositionalReadsWritesAndTruncation) {
  dir.writeFile("ul.log", "0123456789");
  const HostHandle handle = posix::open(dir / "ul.log", HostAccess::readWrite, false).value;
  char buffer[16] = {};
  EXPECT_EQ(posix::readAt(handle, 7, buffer, sizeof buffer).value, 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(posix::readAt(handle, 10, buffer, sizeof buffer).value, 0u);
  EXPECT_EQ(posix::writeAt(handle, 8, "ABCD", 4).value, 4u);
  EXPECT_EQ(posix::size(handle).value, 12);
  EXPECT_TRUE(posix::truncate(handle, 3).ok());
  EXPECT_TRUE(posix::sync(handle).ok());
  EXPECT_TRUE(posix::close(handle).ok());
  EXPECT_EQ(dir.readFile("ul.log"), "012");
  EXPECT_TRUE(posix::syncDirectory(dir.path()).ok());
  EXPECT_EQ(posix::syncDirectory(dir / "missing").errnoValue, ENOENT);
}

TEST_F(PosixFilesTest, WriteCutShortAnswersWithTheBytesThatGotThrough) {
  // A file size limit stands in for a full disk: the kernel writes what
  // fits and refuses the rest.
  const HostHandle handle = posix::open(dir / "big", HostAccess::write, true).value;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const HostResult<std::size_t> partial = posix::writeAt(handle, 6, "abcdefgh", 8);
    const HostResult<std::size_t> refused = posix::writeAt(handle, 10, "x", 1);
    ::_exit(partial.value == 4u && partial.ok() && refused.errnoValue == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(posix::size(handle).value, 10);
  EXPECT_TRUE(posix::close(handle).ok());
}

}  // namespace
}  // namespace tagsmith
