#include "runtime/fs/posix_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/fs/posix_files.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

class PosixLocksTest : public ::testing::Test {
 protected:
  TestDir dir;
};

// Holds a lock of the given type on the whole file in a child process until
// the object goes away.
class LockingChild {
 public:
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

TEST_F(PosixLocksTest, LocksOfOtherProcessesConflictByAccess) {
  dir.writeFile("ul.log", "line");
  const HostHandle handle = posix::open(dir / "ul.log", HostAccess::read, false).value;
  EXPECT_FALSE(posix::lockedByOther(handle, HostAccess::read));
  EXPECT_FALSE(posix::lockedByOther(handle, HostAccess::write));
  {
    const LockingChild reader(dir / "ul.log", F_RDLCK);
    ASSERT_TRUE(reader.locked());
    EXPECT_FALSE(posix::lockedByOther(handle, HostAccess::read));
    EXPECT_TRUE(posix::lockedByOther(handle, HostAccess::write));
    EXPECT_TRUE(posix::lockedByOther(handle, HostAccess::readWrite));
  }
  {
    const LockingChild writer(dir / "ul.log", F_WRLCK);
    ASSERT_TRUE(writer.locked());
    EXPECT_TRUE(posix::lockedByOther(handle, HostAccess::read));
  }
  EXPECT_FALSE(posix::lockedByOther(handle, HostAccess::write));
  // A lock this process holds itself is no conflict.
  const HostHandle own = posix::open(dir / "ul.log", HostAccess::readWrite, false).value;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(own.id(), F_SETLK, &lock), 0);
  EXPECT_FALSE(posix::lockedByOther(handle, HostAccess::write));
  EXPECT_TRUE(posix::close(own).ok());
  EXPECT_TRUE(posix::close(handle).ok());
}

}  // namespace
}  // namespace tagsmith
