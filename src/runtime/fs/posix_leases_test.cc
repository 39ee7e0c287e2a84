#include "runtime/fs/posix_leases.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "runtime/fs/posix_files.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

class PosixLeasesTest : public ::testing::Test {
 protected:
  TestDir dir;
};

// Appends `line` to `path` in a process of its own: open, write, end.
// With `opened`, it says so on that pipe once the open is done and waits a
// tenth of a second before it writes.
pid_t appendingChild(const std::string& path, const char* line, int opened = -1) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  if (opened >= 0) {
    (void)!::write(opened, "o", 1);
    ::usleep(100000);
  }
  const bool written = fd >= 0 && ::write(fd, line, std::strlen(line)) > 0;
  ::_exit(written ? 0 : 1);
}

void expectExitedWell(pid_t child) {
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(PosixLeasesTest, WritersAreHeldOffAFileUntilTheHolderLetsThemIn) {
  dir.writeFile("files.bbs", "A\r\n");
  const std::string path = dir / "files.bbs";
  const HostHandle handle = posix::open(path, HostAccess::read, false).value;
  // A writer that has the file open is waited for.
  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t early = appendingChild(path, "B\r\n", opened[1]);
  char byte;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);
  ::close(opened[0]);
  ::close(opened[1]);
  ASSERT_TRUE(posix::holdOffWriters(handle, WriterWait{std::chrono::seconds(10)}).ok());
  EXPECT_EQ(dir.readFile("files.bbs"), "A\r\nB\r\n");
  EXPECT_FALSE(posix::writerWaiting(handle).value);
  expectExitedWell(early);

  // One that opens it now waits, even once the file has lost its name,
  // and the holder can tell.
  const pid_t late = appendingChild(path, "C\r\n");
  bool waiting = false;
  for (int tries = 0; tries < 5000 && !waiting; ++tries) {
    waiting = posix::writerWaiting(handle).value;
    if (!waiting) ::usleep(1000);
  }
  EXPECT_TRUE(waiting);
  ASSERT_TRUE(posix::remove(path).ok());
  ASSERT_TRUE(posix::letWritersIn(handle).ok());
  expectExitedWell(late);
  char read[16];
  const HostResult<std::size_t> got = posix::readAt(handle, 0, read, sizeof read);
  EXPECT_EQ(std::string(read, got.value), "A\r\nB\r\nC\r\n");
  EXPECT_TRUE(posix::close(handle).ok());
}

}  // namespace
}  // namespace tagsmith
