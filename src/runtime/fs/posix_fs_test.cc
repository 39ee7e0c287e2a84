#include "runtime/fs/posix_fs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "testing/test_dir.h"

namespace tagsmith {
namespace {

class PosixFileSystemTest : public ::testing::Test {
 protected:
  PosixFileSystem fs;
  TestDir dir;
};

TEST_F(PosixFileSystemTest, RenameNeverReplacesAnExistingTarget) {
  dir.writeFile("filesa.bbs", "new list");
  dir.writeFile("files.bbs", "old list");
  // The refusal must leave both names and both contents as they were, which the next two lines
  // check.
  EXPECT_EQ(fs.renameNoReplace(dir / "filesa.bbs", dir / "files.bbs").errnoValue, EEXIST);
  EXPECT_EQ(dir.readFile("filesa.bbs"), "new list");
  EXPECT_EQ(dir.readFile("files.bbs"), "old list");

  ASSERT_TRUE(fs.remove(dir / "files.bbs").ok());
  EXPECT_TRUE(fs.renameNoReplace(dir / "filesa.bbs", dir / "files.bbs").ok());
  EXPECT_FALSE(dir.exists("filesa.bbs"));
  EXPECT_EQ(dir.readFile("files.bbs"), "new list");

  EXPECT_EQ(fs.renameNoReplace(dir / "gone", dir / "other").errnoValue, ENOENT);
  EXPECT_EQ(fs.remove(dir / "gone").errnoValue, ENOENT);
}

TEST_F(PosixFileSystemTest, OpenCreatesOnlyWhenAskedAndNeverOpensADirectory) {
  EXPECT_EQ(fs.open(dir / "tgs.log", HostAccess::read, false).errnoValue, ENOENT);
  EXPECT_FALSE(dir.exists("tgs.log"));
  const HostResult<HostHandle> created = fs.open(dir / "tgs.log", HostAccess::readWrite, true);
  ASSERT_TRUE(created.ok());
  const HostHandle handle = created.value;
  // A descriptor left open across an exec would keep the file busy in
  // whatever program the sysop starts next.
  EXPECT_NE(::fcntl(handle.id(), F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(fs.size(handle).value, 0);
  EXPECT_TRUE(fs.close(handle).ok());
  EXPECT_TRUE(dir.exists("tgs.log"));

  dir.makeDirectory("uploads");
  // For reading, the kernel's open succeeds on a directory and the fstat check after it gives
  // EISDIR; for the two writing accesses the kernel refuses by itself.
  for (const HostAccess access : {HostAccess::read, HostAccess::write, HostAccess::readWrite}) {
    EXPECT_EQ(fs.open(dir / "uploads", access, false).errnoValue, EISDIR);
  }
  // Creating makes only the last component, so a missing parent directory is still ENOENT.
  EXPECT_EQ(fs.open(dir / "missing/tgs.log", HostAccess::write, true).errnoValue, ENOENT);
}

TEST_F(PosixFileSystemTest, PositionalReadsWritesAndTruncation) {
  dir.writeFile("ul.log", "0123456789");
  const HostHandle handle = fs.open(dir / "ul.log", HostAccess::readWrite, false).value;
  char buffer[16] = {};
  // Ten bytes less offset 7 leaves three, so a 16-byte request comes back short yet succeeds; at
  // offset 10, the end, the count is 0 and still no error.
  EXPECT_EQ(fs.readAt(handle, 7, buffer, sizeof buffer).value, 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(fs.readAt(handle, 10, buffer, sizeof buffer).value, 0u);
  // Four bytes at offset 8 overwrite "89" and run two past the old end, so the size goes from 10
  // to 12.
  EXPECT_EQ(fs.writeAt(handle, 8, "ABCD", 4).value, 4u);
  EXPECT_EQ(fs.size(handle).value, 12);
  EXPECT_TRUE(fs.truncate(handle, 3).ok());
  EXPECT_TRUE(fs.sync(handle).ok());
  EXPECT_TRUE(fs.close(handle).ok());
  EXPECT_EQ(dir.readFile("ul.log"), "012");
  EXPECT_TRUE(fs.syncDirectory(dir.path()).ok());
  EXPECT_EQ(fs.syncDirectory(dir / "missing").errnoValue, ENOENT);
}

TEST_F(PosixFileSystemTest, WriteCutShortAnswersWithTheBytesThatGotThrough) {
  // A file size limit stands in for a full disk: the kernel writes what
  // fits and refuses the rest.
  const HostHandle handle = fs.open(dir / "big", HostAccess::write, true).value;
  // The limit is set in a child because it would otherwise stay on the test process. The child
  // inherits the descriptor, so the parent sees the written bytes through its own handle.
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // From offset 6 up to the limit of 10 only "abcd" fits. The loop in writeAt then tries again
    // at offset 10 and fails, but with 4 bytes done it returns 4 as a success.
    const HostResult<std::size_t> partial = fs.writeAt(handle, 6, "abcdefgh", 8);
    // Starting at the limit nothing gets through, so this time the errno is returned.
    const HostResult<std::size_t> refused = fs.writeAt(handle, 10, "x", 1);
    ::_exit(partial.value == 4u && partial.ok() && refused.errnoValue == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(fs.size(handle).value, 10);
  EXPECT_TRUE(fs.close(handle).ok());
}

TEST_F(PosixFileSystemTest, StatusTellsWritableFromThePermissionBits) {
  dir.writeFile("files.bbs", "12345");
  dir.writeFile("locked.bbs");
  ::chmod((dir / "locked.bbs").c_str(), 0444);
  dir.makeDirectory("uploads");

  const HostStatus file = fs.status(dir / "files.bbs").value;
  EXPECT_EQ(file.kind, HostKind::regular);
  EXPECT_TRUE(file.writable);
  EXPECT_EQ(file.size, 5);
  // Also when the tests run as root, who could write it anyway.
  EXPECT_FALSE(fs.status(dir / "locked.bbs").value.writable);
  EXPECT_EQ(fs.status(dir / "locked.bbs").value.kind, HostKind::regular);
  EXPECT_EQ(fs.status(dir / "uploads").value.kind, HostKind::directory);
  // Only a regular file is ever reported writable, whatever write bits a directory has.
  EXPECT_FALSE(fs.status(dir / "uploads").value.writable);
  const HostResult<HostStatus> missing = fs.status(dir / "missing");
  // A failed result keeps its default value, and a default HostStatus has the kind missing.
  EXPECT_EQ(missing.value.kind, HostKind::missing);
  EXPECT_EQ(missing.errnoValue, ENOENT);
}

TEST_F(PosixFileSystemTest, ListingIsInByteOrderAndFollowsLinks) {
  dir.writeFile("b");
  dir.writeFile("B");
  dir.writeFile("a");
  dir.writeFile(".hidden");
  dir.makeDirectory("uploads");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  ASSERT_EQ(::symlink("uploads", (dir / "linked").c_str()), 0);
  ASSERT_EQ(::symlink("b", (dir / "note").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);

  std::vector<std::pair<std::string, HostKind>> got;
  const auto keep = [&](std::string_view name, HostKind kind) { got.emplace_back(name, kind); };
  EXPECT_TRUE(fs.list(dir.path(), keep).ok());
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<std::string, HostKind>> expected = {
      {".hidden", HostKind::regular},  {"B", HostKind::regular},
      {"a", HostKind::regular},        {"b", HostKind::regular},
      {"dangling", HostKind::other},   {"linked", HostKind::directory},
      {"note", HostKind::regular},     {"pipe", HostKind::other},
      {"uploads", HostKind::directory}};
  EXPECT_EQ(got, expected);

  EXPECT_EQ(fs.list(dir / "missing", keep).errnoValue, ENOENT);
  EXPECT_EQ(fs.list(dir / "a", keep).errnoValue, ENOTDIR);
}

// Holds a lock of the given type on the whole file in a child process until
// the object goes away.
class LockingChild {
 public:
  // Returns once the child has reported whether it got the lock, so locked() is settled from then
  // on. The lock has to be taken after the fork, since a child does not inherit fcntl locks.
  LockingChild(const std::string& path, short type) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child waits for the end of the release pipe, which comes only
      // once no process holds its write end.
      ::close(release_[1]);
      const int fd = ::open(path.c_str(), O_RDWR);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      // F_SETLK does not wait: a conflicting lock is answered with 'n' at once. Start and length
      // are zero, which covers the whole file.
      const bool locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
      const char answer = locked ? 'y' : 'n';
      (void)!::write(ready[1], &answer, 1);
      char ignored;
      (void)!::read(release_[0], &ignored, 1);
      ::_exit(0);
    }
    char answer = 'n';
    (void)!::read(ready[0], &answer, 1);
    locked_ = answer == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  // Closing the write end ends the child's read, and its exit drops the lock. The close must come
  // before waitpid, or both processes would wait for each other; after waitpid the lock is surely
  // gone.
  ~LockingChild() {
    ::close(release_[1]);
    ::close(release_[0]);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;
  bool locked() const { return locked_; }

 private:
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(PosixFileSystemTest, LocksOfOtherProcessesConflictByAccess) {
  dir.writeFile("ul.log", "line");
  const HostHandle handle = fs.open(dir / "ul.log", HostAccess::read, false).value;
  EXPECT_FALSE(fs.lockedByOther(handle, HostAccess::read));
  EXPECT_FALSE(fs.lockedByOther(handle, HostAccess::write));
  {
    const LockingChild reader(dir / "ul.log", F_RDLCK);
    ASSERT_TRUE(reader.locked());
    EXPECT_FALSE(fs.lockedByOther(handle, HostAccess::read));
    EXPECT_TRUE(fs.lockedByOther(handle, HostAccess::write));
    // Asking for readWrite tests for a write lock, which conflicts even with a reader.
    EXPECT_TRUE(fs.lockedByOther(handle, HostAccess::readWrite));
  }
  {
    const LockingChild writer(dir / "ul.log", F_WRLCK);
    ASSERT_TRUE(writer.locked());
    EXPECT_TRUE(fs.lockedByOther(handle, HostAccess::read));
  }
  EXPECT_FALSE(fs.lockedByOther(handle, HostAccess::write));
  // A lock this process holds itself is no conflict.
  const HostHandle own = fs.open(dir / "ul.log", HostAccess::readWrite, false).value;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // F_GETLK reports only locks of other processes, so this one stays unseen even through a
  // different descriptor.
  ASSERT_EQ(::fcntl(own.id(), F_SETLK, &lock), 0);
  EXPECT_FALSE(fs.lockedByOther(handle, HostAccess::write));
  EXPECT_TRUE(fs.close(own).ok());
  EXPECT_TRUE(fs.close(handle).ok());
}

// Appends `line` to `path` in a process of its own: open, write, end.
// With `opened`, it says so on that pipe once the open is done and waits a
// tenth of a second before it writes.
pid_t appendingChild(const std::string& path, const char* line, int opened = -1) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  // While a read lease is held, the child blocks in this open, before it has written anything.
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

TEST_F(PosixFileSystemTest, WritersAreHeldOffAFileUntilTheHolderLetsThemIn) {
  dir.writeFile("files.bbs", "A\r\n");
  const std::string path = dir / "files.bbs";
  const HostHandle handle = fs.open(path, HostAccess::read, false).value;
  // A writer that has the file open is waited for.
  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t early = appendingChild(path, "B\r\n", opened[1]);
  char byte;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);
  ::close(opened[0]);
  ::close(opened[1]);
  ASSERT_TRUE(fs.holdOffWriters(handle, std::chrono::seconds(10)).ok());
  EXPECT_EQ(dir.readFile("files.bbs"), "A\r\nB\r\n");
  EXPECT_FALSE(fs.writerWaiting(handle).value);
  expectExitedWell(early);

  // One that opens it now waits, even once the file has lost its name,
  // and the holder can tell.
  const pid_t late = appendingChild(path, "C\r\n");
  bool waiting = false;
  for (int tries = 0; tries < 5000 && !waiting; ++tries) {
    waiting = fs.writerWaiting(handle).value;
    if (!waiting) ::usleep(1000);
  }
  EXPECT_TRUE(waiting);
  ASSERT_TRUE(fs.remove(path).ok());
  ASSERT_TRUE(fs.letWritersIn(handle).ok());
  expectExitedWell(late);
  char read[16];
  const HostResult<std::size_t> got = fs.readAt(handle, 0, read, sizeof read);
  EXPECT_EQ(std::string(read, got.value), "A\r\nB\r\nC\r\n");
  EXPECT_TRUE(fs.close(handle).ok());
}

}  // namespace
}  // namespace tagsmith
