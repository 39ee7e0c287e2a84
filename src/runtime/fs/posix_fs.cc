#include "runtime/fs/posix_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

namespace tagsmith {
namespace {

template <typename Call>
auto retryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

HostFailure failed() {
  return {errno};
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

HostKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return HostKind::regular;
  if (S_ISDIR(mode)) return HostKind::directory;
  return HostKind::other;
}

HostKind kindOf(int directoryFd, const dirent64& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return HostKind::regular;
    case DT_DIR:
      return HostKind::directory;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat target {};
      // A link that leads nowhere is an entry all the same, but neither a
      // file nor a directory.
      if (::fstatat(directoryFd, entry.d_name, &target, 0) != 0) return HostKind::other;
      return kindOf(target.st_mode);
    }
    default:
      return HostKind::other;
  }
}

}  // namespace

// Directories are reached through symbolic links wherever they lead, off a
// drive's root too: the board's file areas often live on other disks behind
// a link, and a link is the sysop's own doing.  What a caller controls is
// the path in the log, and that cannot climb above a drive's root
// (resolveFileName refuses such a ".."), so no link is needed to stay
// inside the drives.  A file is written only under its own name: a link
// planted where the program writes its new list or its temporary log
// would otherwise have whatever it leads to overwritten.
HostResult<HostHandle> PosixFileSystem::open(const std::string& path, HostAccess access,
                                             bool create) {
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
  // this the answer is the same for every access.
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return failed();
  if (S_ISDIR(opened.st_mode)) return HostFailure{EISDIR};
  return HostHandle(fd.release());
}

HostResult<std::size_t> PosixFileSystem::readAt(HostHandle file, std::int64_t offset, char* buffer,
                                                std::size_t size) {
  const ssize_t count = retryInterrupted([&] { return ::pread(file.id(), buffer, size, offset); });
  if (count < 0) return failed();
  return static_cast<std::size_t>(count);
}

HostResult<std::size_t> PosixFileSystem::writeAt(HostHandle file, std::int64_t offset,
                                                 const char* data, std::size_t size) {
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

HostResult<std::int64_t> PosixFileSystem::size(HostHandle file) {
  struct stat opened {};
  if (::fstat(file.id(), &opened) != 0) return failed();
  return std::int64_t{opened.st_size};
}

HostResult<void> PosixFileSystem::truncate(HostHandle file, std::int64_t length) {
  if (retryInterrupted([&] { return ::ftruncate(file.id(), length); }) != 0) return failed();
  return {};
}

HostResult<void> PosixFileSystem::sync(HostHandle file) {
  if (retryInterrupted([&] { return ::fsync(file.id()); }) != 0) return failed();
  return {};
}

HostResult<void> PosixFileSystem::close(HostHandle file) {
  // Linux lets go of the descriptor even when close is interrupted, so a
  // second close could hit a descriptor opened meanwhile; EINTR is taken as
  // done.
  if (::close(file.id()) != 0 && errno != EINTR) return failed();
  return {};
}

bool PosixFileSystem::lockedByOther(HostHandle file, HostAccess access) {
  struct flock lock {};
  lock.l_type = access == HostAccess::read ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  if (retryInterrupted([&] { return ::fcntl(file.id(), F_GETLK, &lock); }) != 0) return false;
  return lock.l_type != F_UNLCK;
}

HostResult<void> PosixFileSystem::remove(const std::string& path) {
  if (retryInterrupted([&] { return ::unlink(path.c_str()); }) != 0) return failed();
  return {};
}

HostResult<void> PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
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

HostResult<void> PosixFileSystem::syncDirectory(const std::string& path) {
  const Descriptor directory(
      retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (directory.get() < 0) return failed();
  if (retryInterrupted([&] { return ::fsync(directory.get()); }) != 0) return failed();
  return {};
}

namespace {

HostStatus statusOf(const struct stat& file) {
  HostStatus status;
  status.kind = kindOf(file.st_mode);
  // The permission bits and not access(2): run as root, access() says yes
  // to every file, yet a read-only file must stay read-only for a DOS
  // program.
  status.writable = S_ISREG(file.st_mode) && (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  status.size = file.st_size;
  status.mode = file.st_mode & 07777;
  status.owner = file.st_uid;
  status.group = file.st_gid;
  status.device = file.st_dev;
  status.inode = file.st_ino;
  status.links = file.st_nlink;
  status.changeTime =
      static_cast<std::int64_t>(file.st_ctim.tv_sec) * 1000000000 + file.st_ctim.tv_nsec;
  return status;
}

}  // namespace

HostResult<HostStatus> PosixFileSystem::status(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return failed();
  return statusOf(file);
}

HostResult<HostStatus> PosixFileSystem::openStatus(HostHandle file) {
  struct stat opened {};
  if (::fstat(file.id(), &opened) != 0) return failed();
  return statusOf(opened);
}

HostResult<HostStatus> PosixFileSystem::linkStatus(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return failed();
  HostStatus status = statusOf(entry);
  if (S_ISLNK(entry.st_mode)) status.kind = HostKind::link;
  return status;
}

HostResult<std::string> PosixFileSystem::linkTarget(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return failed();
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

HostResult<void> PosixFileSystem::setOwner(HostHandle file, HostId owner, HostId group) {
  if (retryInterrupted([&] { return ::fchown(file.id(), owner, group); }) != 0) return failed();
  return {};
}

HostResult<void> PosixFileSystem::setMode(HostHandle file, std::uint32_t mode) {
  if (retryInterrupted([&] { return ::fchmod(file.id(), mode); }) != 0) return failed();
  return {};
}

// Both reads ask for the size first; what grows in between (ERANGE) is
// asked for again.
HostResult<std::vector<std::string>> PosixFileSystem::extendedAttributeNames(HostHandle file) {
  std::string names;
  for (;;) {
    const ssize_t needed = retryInterrupted([&] { return ::flistxattr(file.id(), nullptr, 0); });
    if (needed < 0) return failed();
    names.resize(static_cast<std::size_t>(needed));
    const ssize_t got =
        retryInterrupted([&] { return ::flistxattr(file.id(), names.data(), names.size()); });
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return failed();
    names.resize(static_cast<std::size_t>(got));
    break;
  }
  std::vector<std::string> list;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    list.push_back(names.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return list;
}

HostResult<std::string> PosixFileSystem::extendedAttribute(HostHandle file,
                                                           const std::string& name) {
  std::string value;
  for (;;) {
    const ssize_t needed =
        retryInterrupted([&] { return ::fgetxattr(file.id(), name.c_str(), nullptr, 0); });
    if (needed < 0) return failed();
    value.resize(static_cast<std::size_t>(needed));
    const ssize_t got = retryInterrupted(
        [&] { return ::fgetxattr(file.id(), name.c_str(), value.data(), value.size()); });
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return failed();
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

HostResult<void> PosixFileSystem::setExtendedAttribute(HostHandle file, const std::string& name,
                                                       const std::string& value) {
  if (retryInterrupted([&] {
        return ::fsetxattr(file.id(), name.c_str(), value.data(), value.size(), 0);
      }) != 0) {
    return failed();
  }
  return {};
}

HostResult<void> PosixFileSystem::list(const std::string& directory, const EntryVisitor& visit) {
  const Descriptor fd(retryInterrupted(
      [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (fd.get() < 0) return failed();
  // The entries straight from the kernel: a directory stream would first
  // look the descriptor over with three calls of its own.  Each block of
  // entries is handed over and let go before the next is read.
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got =
        retryInterrupted([&] { return ::getdents64(fd.get(), buffer, sizeof buffer); });
    if (got < 0) return failed();
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      visit(name, kindOf(fd.get(), *entry));
    }
  }
  return {};
}

HostResult<std::string> PosixFileSystem::realPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (!real) return failed();
  return std::string(real.get());
}

HostResult<HostHandle> PosixFileSystem::lockDirectory(const std::string& path, bool wait) {
  Descriptor directory(
      retryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (directory.get() < 0) return failed();
  const int operation = LOCK_EX | (wait ? 0 : LOCK_NB);
  if (retryInterrupted([&] { return ::flock(directory.get(), operation); }) != 0) return failed();
  return HostHandle(directory.release());
}

HostResult<void> PosixFileSystem::holdOffWriters(HostHandle file,
                                                 std::chrono::milliseconds patience) {
  // The kernel tells a lease holder of a waiting writer by a signal,
  // SIGIO unless told otherwise, and SIGIO ends a process by default.
  // SIGURG is ignored by default; the program asks for the lease's state
  // instead of waiting for the signal.
  if (::fcntl(file.id(), F_SETSIG, SIGURG) != 0) return failed();
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (retryInterrupted([&] { return ::fcntl(file.id(), F_SETLEASE, F_RDLCK); }) == 0) return {};
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) return failed();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

HostResult<bool> PosixFileSystem::writerWaiting(HostHandle file) {
  // A lease being broken reads as what it is to become: none.
  const int lease = ::fcntl(file.id(), F_GETLEASE);
  if (lease < 0) return failed();
  return lease != F_RDLCK;
}

HostResult<void> PosixFileSystem::letWritersIn(HostHandle file) {
  if (retryInterrupted([&] { return ::fcntl(file.id(), F_SETLEASE, F_UNLCK); }) != 0) {
    return failed();
  }
  return {};
}

HostId PosixFileSystem::effectiveUser() {
  return ::geteuid();
}

HostResult<void> PosixFileSystem::becomeUser(HostId user, HostId group) {
  if (::setgroups(0, nullptr) != 0) return failed();
  if (::setresgid(group, group, group) != 0) return failed();
  if (::setresuid(user, user, user) != 0) return failed();
  uid_t real = 0;
  uid_t effective = 0;
  uid_t saved = 0;
  gid_t realGroup = 0;
  gid_t effectiveGroup = 0;
  gid_t savedGroup = 0;
  if (::getresuid(&real, &effective, &saved) != 0 ||
      ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0) {
    return failed();
  }
  const bool asAsked = real == user && effective == user && saved == user && realGroup == group &&
                       effectiveGroup == group && savedGroup == group &&
                       ::getgroups(0, nullptr) == 0;
  if (!asAsked) return HostFailure{EPERM};
  return {};
}

}  // namespace tagsmith
