#include "runtime/fs/posix_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/fs/posix_call.h"

namespace tagsmith::posix {

// Directories are reached through symbolic links wherever they lead, off a
// drive's root too: the board's file areas often live on other disks behind
// a link, and a link is the sysop's own doing.  What a caller controls is
// the path in the log, and that cannot climb above a drive's root
// (resolveFileName refuses such a ".."), so no link is needed to stay
// inside the drives.  A file is written only under its own name: a link
// planted where the program writes its new list or its temporary log
// would otherwise have whatever it leads to overwritten.
HostResult<HostHandle> open(const std::string& path, HostAccess access, bool create) {
  int flags = O_CLOEXEC | O_NOCTTY;
  switch (access) {
    case HostAccess::read:
      flags |= O_RDONLY;
      break;
    case HostAccess::write:
      flags |= O_WRONLY;
      break;
    case HostAccess::readWrite:
      flags |= O_RDWR;
      break;
  }
  if (access != HostAccess::read) flags |= O_NOFOLLOW;
  if (create) flags |= O_CREAT | O_EXCL;
  Descriptor fd(retryInterrupted([&] { return ::open(path.c_str(), flags, 0666); }));
  if (fd.get() < 0) return failed();
  // Linux opens a directory for reading, DOS never opens one at all; with
  // this the answer is the same for every access.  For writing the open
  // itself refuses a directory (EISDIR), and a file it creates is none.
  if (access == HostAccess::read) {
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return failed();
    if (S_ISDIR(opened.st_mode)) return HostFailure{EISDIR};
  }
  return HostHandle(fd.release());
}

HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                               std::size_t size) {
  const ssize_t count = retryInterrupted([&] { return ::pread(file.id(), buffer, size, offset); });
  if (count < 0) return failed();
  return static_cast<std::size_t>(count);
}

HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                std::size_t size) {
  // A write that stops part way (the disk filled) answers with what reached
  // the file; the cause shows again at the next write.
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = retryInterrupted([&] {
      return ::pwrite(file.id(), data + done, size - done, offset + static_cast<off_t>(done));
    });
    if (count < 0 && done == 0) return failed();
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  return done;
}

HostResult<std::int64_t> size(HostHandle file) {
  struct stat opened {};
  if (::fstat(file.id(), &opened) != 0) return failed();
  return std::int64_t{opened.st_size};
}

HostResult<void> truncate(HostHandle file, std::int64_t length) {
  if (retryInterrupted([&] { return ::ftruncate(file.id(), length); }) != 0) return failed();
  return {};
}

HostResult<void> sync(HostHandle file) {
  if (retryInterrupted([&] { return ::fsync(file.id()); }) != 0) return failed();
  return {};
}

HostResult<void> close(HostHandle file) {
  // Linux lets go of the descriptor even when close is interrupted, so a
  // second close could hit a descriptor opened meanwhile; EINTR is taken as
  // done.
  if (::close(file.id()) != 0 && errno != EINTR) return failed();
  return {};
}

HostResult<void> remove(const std::string& path) {
  if (retryInterrupted([&] { return ::unlink(path.c_str()); }) != 0) return failed();
  return {};
}

HostResult<void> renameNoReplace(const std::string& from, const std::string& to) {
  const long renamed = retryInterrupted([&] {
    return ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  });
  if (renamed == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return failed();
  // File systems without the flag: a hard link never replaces its target,
  // and dropping the old name afterwards completes the rename.
  if (retryInterrupted([&] { return ::link(from.c_str(), to.c_str()); }) != 0) return failed();
  if (retryInterrupted([&] { return ::unlink(from.c_str()); }) != 0) {
    const int unlinkErrno = errno;
    ::unlink(to.c_str());
    return HostFailure{unlinkErrno};
  }
  return {};
}

HostResult<void> syncDirectory(const std::string& path) {
  const Descriptor directory(
      retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (directory.get() < 0) return failed();
  if (retryInterrupted([&] { return ::fsync(directory.get()); }) != 0) return failed();
  return {};
}

}  // namespace tagsmith::posix
