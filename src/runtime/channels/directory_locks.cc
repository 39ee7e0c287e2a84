#include "runtime/channels/directory_locks.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/name_lookup.h"

namespace tagsmith {

std::string DirectoryLocks::hostDirectoryOf(const Text& name) {
  return tagsmith::hostDirectoryOf(paths_, notices_, paths_.resolve(name.bytes()));
}

DirectoryLocks::LockPlace DirectoryLocks::lockPlaceOf(const ResolvedName& resolved,
                                                      const LinkEnds& ends) {
  const std::optional<HostLocation> linkEnd = ends.find(fs_, resolved);
  const HostLocation where = linkEnd ? *linkEnd : locateDirectoryOf(paths_, notices_, resolved);
  LockPlace place{where.directory, 0, 0};
  // Which directory it is, whatever path leads there: one status, where
  // the directory's real path would take a look at every component.
  const HostResult<HostStatus> status = directoryStatus(fs_, where);
  if (status.ok()) {
    place.device = status.value.device;
    place.inode = status.value.inode;
  }
  return place;
}

bool DirectoryLocks::LockPlace::isSameAs(const LockPlace& other) const {
  if (inode != 0 && other.inode != 0) return device == other.device && inode == other.inode;
  return directory == other.directory;
}

std::string DirectoryLocks::realDirectory(const std::string& directory) {
  const HostResult<std::string> real = fs_.realPath(directory);
  return real.ok() ? real.value : directory;
}

bool DirectoryLocks::lockDirectoryOf(const PlacedName& name, bool wait) {
  if (beforeWaiting_) beforeWaiting_();
  return lock(paths_.resolve(name.text.bytes()), name.ends, wait);
}

bool DirectoryLocks::lock(const ResolvedName& resolved, const LinkEnds& ends, bool wait) {
  const std::string& fullName = resolved.fullName;
  const LockPlace place = lockPlaceOf(resolved, ends);
  const auto held = std::find_if(locks_.begin(), locks_.end(),
                                 [&](const TakenLock& lock) { return lock.place.isSameAs(place); });
  if (held != locks_.end()) {
    held->takenFor.push_back(fullName);
    return true;
  }
  const HostResult<HostHandle> locked = fs_.lockDirectory(place.directory, wait);
  if (locked.ok()) {
    TakenLock taken{place, locked.value, 0, 0, {fullName}};
    if (const HostResult<HostStatus> opened = fs_.openStatus(locked.value);
        opened.ok() && opened.value.kind == HostKind::directory) {
      taken.heldDevice = opened.value.device;
      taken.heldInode = opened.value.inode;
    }
    locks_.push_back(std::move(taken));
    return true;
  }
  const int errnoValue = locked.errnoValue;
  const std::string directory = realDirectory(place.directory);
  const ErrorContext context{{}, directory, errnoValue};
  if (Errno(errnoValue).noLocks()) {
    notices_.addOnce(directory, "the file system keeps no locks; the run goes on unguarded");
    return true;
  }
  if (Errno(errnoValue).wouldBlock()) {
    if (!wait) return false;
    raiseError(ErrorNumber::permissionDenied, context);
  }
  raiseError(ErrorNumber::pathFileAccessError, context);
}

std::optional<HostHandle> DirectoryLocks::handleOf(const HostStatus& directory) const {
  if (directory.kind != HostKind::directory || directory.inode == 0) return std::nullopt;
  for (const TakenLock& lock : locks_) {
    if (lock.heldInode == directory.inode && lock.heldDevice == directory.device) {
      return lock.handle;
    }
  }
  return std::nullopt;
}

void DirectoryLocks::unlock(const std::string& fullName) {
  for (auto held = locks_.begin(); held != locks_.end(); ++held) {
    std::vector<std::string>& takenFor = held->takenFor;
    const auto taken = std::find(takenFor.rbegin(), takenFor.rend(), fullName);
    if (taken == takenFor.rend()) continue;
    takenFor.erase(std::next(taken).base());
    if (!takenFor.empty()) return;
    (void)fs_.close(held->handle);
    locks_.erase(held);
    return;
  }
}

void DirectoryLocks::releaseAll() {
  for (const TakenLock& lock : locks_) (void)fs_.close(lock.handle);
  locks_.clear();
}

DirectoryLock::DirectoryLock(DirectoryLocks& locks, const PlacedName& name) : locks_(&locks) {
  if (locks.beforeWaiting_) locks.beforeWaiting_();
  ResolvedName resolved = locks.paths_.resolve(name.text.bytes());
  (void)locks.lock(resolved, name.ends, true);
  fullName_ = std::move(resolved.fullName);
}

DirectoryLock::~DirectoryLock() {
  if (locks_ != nullptr) locks_->unlock(fullName_);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : locks_(std::exchange(other.locks_, nullptr)), fullName_(std::move(other.fullName_)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this == &other) return *this;
  if (locks_ != nullptr) locks_->unlock(fullName_);
  locks_ = std::exchange(other.locks_, nullptr);
  fullName_ = std::move(other.fullName_);
  return *this;
}

}  // namespace tagsmith
