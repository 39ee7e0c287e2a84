// Directory locks: one run at a time on a board, and on an upload
// directory while its list is copied and replaced.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"

namespace tagsmith {

std::string Channels::hostDirectoryOf(const Text& name) {
  return hostDirectoryOf(resolveFileName(name.bytes(), paths_.drives()));
}

std::string Channels::hostDirectoryOf(const ResolvedName& resolved) {
  const HostLocation where = paths_.directoryOf(resolved);
  refuseIfAmbiguous(resolved, where);
  if (where.failure) raiseLocateFailure(resolved.fullName, where);
  return where.directory;
}

Channels::LockPlace Channels::lockPlaceOf(const ResolvedName& resolved) {
  const std::optional<HostLocation> linkEnd = atLinkEnd(resolved);
  LockPlace place{linkEnd ? linkEnd->directory : hostDirectoryOf(resolved), 0, 0};
  // Which directory it is, whatever path leads there: one status, where
  // the directory's real path would take a look at every component.
  const HostResult<HostStatus> status = fs_.status(place.directory);
  if (status.ok()) {
    place.device = status.value.device;
    place.inode = status.value.inode;
  }
  return place;
}

bool Channels::LockPlace::isSameAs(const LockPlace& other) const {
  if (inode != 0 && other.inode != 0) return device == other.device && inode == other.inode;
  return directory == other.directory;
}

// The directory as the sysop finds it named: by its real path.
std::string Channels::realDirectory(const std::string& directory) {
  const HostResult<std::string> real = fs_.realPath(directory);
  return real.ok() ? real.value : directory;
}

bool Channels::lockDirectoryOf(const Text& name, bool wait) {
  aboutToWait();
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  const std::string& fullName = resolved.fullName;
  const LockPlace place = lockPlaceOf(resolved);
  // Two locks of one directory through two handles would stand in each
  // other's way: the board's own directory is often an upload directory.
  const auto held = std::find_if(locks_.begin(), locks_.end(),
                                 [&](const TakenLock& lock) { return lock.place.isSameAs(place); });
  if (held != locks_.end()) {
    held->takenFor.push_back(fullName);
    return true;
  }
  const HostResult<HostHandle> locked = fs_.lockDirectory(place.directory, wait);
  if (locked.ok()) {
    locks_.push_back({place, locked.value, {fullName}});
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

// The lock belongs to the name that took it, so it is let go without
// looking the directory up again: a walk and a resolution of its links
// per upload saved.
void Channels::unlockDirectoryOf(const Text& name) {
  const std::string fullName = resolveFileName(name.bytes(), paths_.drives()).fullName;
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

void Channels::releaseDirectoryLocks() {
  for (const TakenLock& lock : locks_) (void)fs_.close(lock.handle);
  locks_.clear();
}

}  // namespace tagsmith
