// Each call of the seam is one of the Linux pieces beside this file: the
// files' data and names, the entries under names, locks, leases,
// attributes and the process's user.
#include "runtime/fs/posix_fs.h"

#include "runtime/fs/posix_attributes.h"
#include "runtime/fs/posix_entries.h"
#include "runtime/fs/posix_files.h"
#include "runtime/fs/posix_leases.h"
#include "runtime/fs/posix_locks.h"
#include "runtime/fs/posix_user.h"

namespace tagsmith {

HostResult<HostHandle> PosixFileSystem::open(const std::string& path, HostAccess access,
                                             bool create) {
  return posix::open(path, access, create);
}

HostResult<std::size_t> PosixFileSystem::readAt(HostHandle file, std::int64_t offset, char* buffer,
                                                std::size_t size) {
  return posix::readAt(file, offset, buffer, size);
}

HostResult<std::size_t> PosixFileSystem::writeAt(HostHandle file, std::int64_t offset,
                                                 const char* data, std::size_t size) {
  return posix::writeAt(file, offset, data, size);
}

HostResult<std::int64_t> PosixFileSystem::size(HostHandle file) {
  return posix::size(file);
}

HostResult<void> PosixFileSystem::truncate(HostHandle file, std::int64_t length) {
  return posix::truncate(file, length);
}

HostResult<void> PosixFileSystem::sync(HostHandle file) {
  return posix::sync(file);
}

HostResult<void> PosixFileSystem::close(HostHandle file) {
  return posix::close(file);
}

bool PosixFileSystem::lockedByOther(HostHandle file, HostAccess access) {
  return posix::lockedByOther(file, access);
}

HostResult<void> PosixFileSystem::remove(const std::string& path) {
  return posix::remove(path);
}

HostResult<void> PosixFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  return posix::renameNoReplace(from, to);
}

HostResult<void> PosixFileSystem::syncDirectory(const std::string& path) {
  return posix::syncDirectory(path);
}

HostResult<void> PosixFileSystem::syncOpenDirectory(HostHandle directory) {
  return posix::sync(directory);
}

HostResult<HostStatus> PosixFileSystem::status(const std::string& path) {
  return posix::status(path);
}

HostResult<HostStatus> PosixFileSystem::openStatus(HostHandle file) {
  return posix::openStatus(file);
}

HostResult<void> PosixFileSystem::list(const std::string& directory, const EntryVisitor& visit) {
  return posix::list(directory, visit);
}

HostResult<HostStatus> PosixFileSystem::linkStatus(const std::string& path) {
  return posix::linkStatus(path);
}

HostResult<std::string> PosixFileSystem::linkTarget(const std::string& path) {
  return posix::linkTarget(path);
}

HostResult<void> PosixFileSystem::setOwner(HostHandle file, HostId owner, HostId group) {
  return posix::setOwner(file, owner, group);
}

HostResult<void> PosixFileSystem::setMode(HostHandle file, std::uint32_t mode) {
  return posix::setMode(file, mode);
}

HostResult<std::vector<std::string>> PosixFileSystem::extendedAttributeNames(HostHandle file) {
  return posix::extendedAttributeNames(file);
}

HostResult<std::string> PosixFileSystem::extendedAttribute(HostHandle file,
                                                           const std::string& name) {
  return posix::extendedAttribute(file, name);
}

HostResult<void> PosixFileSystem::setExtendedAttribute(HostHandle file, const std::string& name,
                                                       const std::string& value) {
  return posix::setExtendedAttribute(file, name, value);
}

HostResult<void> PosixFileSystem::removeExtendedAttribute(HostHandle file,
                                                          const std::string& name) {
  return posix::removeExtendedAttribute(file, name);
}

HostResult<void> PosixFileSystem::removeExtendedAttributeAt(const std::string& path,
                                                            const std::string& name) {
  return posix::removeExtendedAttributeAt(path, name);
}

HostResult<std::string> PosixFileSystem::realPath(const std::string& path) {
  return posix::realPath(path);
}

HostResult<HostHandle> PosixFileSystem::lockDirectory(const std::string& path, bool wait) {
  return posix::lockDirectory(path, wait);
}

HostResult<void> PosixFileSystem::holdOffWriters(HostHandle file, const WriterWait& wait) {
  return posix::holdOffWriters(file, wait);
}

HostResult<bool> PosixFileSystem::writerWaiting(HostHandle file) {
  return posix::writerWaiting(file);
}

HostResult<void> PosixFileSystem::letWritersIn(HostHandle file) {
  return posix::letWritersIn(file);
}

HostId PosixFileSystem::effectiveUser() {
  return posix::effectiveUser();
}

HostResult<void> PosixFileSystem::becomeUser(HostId user, HostId group) {
  return posix::becomeUser(user, group);
}

}  // namespace tagsmith
