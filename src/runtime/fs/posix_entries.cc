#include "runtime/fs/posix_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "runtime/fs/posix_call.h"

namespace tagsmith::posix {
namespace {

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

HostResult<HostStatus> status(const std::string& path) {
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0) return failed();
  return statusOf(file);
}

HostResult<HostStatus> openStatus(HostHandle file) {
  struct stat opened {};
  if (::fstat(file.id(), &opened) != 0) return failed();
  return statusOf(opened);
}

HostResult<HostStatus> linkStatus(const std::string& path) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return failed();
  HostStatus status = statusOf(entry);
  if (S_ISLNK(entry.st_mode)) status.kind = HostKind::link;
  return status;
}

HostResult<std::string> linkTarget(const std::string& path) {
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

HostResult<void> list(const std::string& directory, const HostFileSystem::EntryVisitor& visit) {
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

HostResult<std::string> realPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (!real) return failed();
  return std::string(real.get());
}

}  // namespace tagsmith::posix
