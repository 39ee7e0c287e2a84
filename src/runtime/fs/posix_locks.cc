#include "runtime/fs/posix_locks.h"

#include <fcntl.h>
#include <sys/file.h>

#include "runtime/fs/posix_call.h"

namespace tagsmith::posix {

bool lockedByOther(HostHandle file, HostAccess access) {
  struct flock lock {};
  lock.l_type = access == HostAccess::read ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (retryInterrupted([&] { return ::fcntl(file.id(), F_GETLK, &lock); }) != 0) return false;
  return lock.l_type != F_UNLCK;
}

HostResult<HostHandle> lockDirectory(const std::string& path, bool wait) {
  Descriptor directory(
      retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (directory.get() < 0) return failed();
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  if (retryInterrupted([&] { return ::flock(directory.get(), operation); }) != 0) return failed();
  return HostHandle(directory.release());
}

}  // namespace tagsmith::posix
