// DirectoryLocks: one run at a time on a board, and on an upload
// directory while its list is copied and replaced.
//
// A lock is an exclusive advisory lock on a host directory, taken for a
// DOS name and held until that name lets go of it or the run ends.  One
// directory is locked through one handle however many names take it (the
// board's own directory is often an upload directory too, and two locks of
// one directory would stand in each other's way), and it stays locked
// while any of them holds it.  A file system that keeps no locks leaves
// the run unguarded, which the sysop is told once per directory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/base/notices.h"
#include "runtime/base/text.h"
#include "runtime/channels/link_ends.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/host_paths.h"

namespace tagsmith {

class DirectoryLocks {
 public:
  DirectoryLocks(HostFileSystem& fs, const DriveTable& drives, Notices& notices)
      : fs_(fs), paths_(fs, drives), notices_(notices) {}
  ~DirectoryLocks() { releaseAll(); }
  DirectoryLocks(const DirectoryLocks&) = delete;
  DirectoryLocks& operator=(const DirectoryLocks&) = delete;

  // Runs before a lock is taken, which may keep the run waiting.
  void setBeforeWaiting(std::function<void()> hook) { beforeWaiting_ = std::move(hook); }

  // Takes the lock of the host directory where `name` stands (for a name
  // its link ends moved, the one its link leads to), held for the run;
  // one held already is held once more.  Without `wait`, false when
  // another run holds it; with `wait`, one that cannot be had is 70.  On
  // a file system that keeps no locks the answer is true, and the notices
  // say once per directory that the run goes on unguarded.  Any other
  // failure is 75; a name that cannot be located raises as its lookup.
  [[nodiscard]] bool lockDirectoryOf(const PlacedName& name, bool wait);
  // Lets go of every lock, once the run will write no more.
  void releaseAll();
  // The host path of the directory that holds `name`, to name it to the
  // sysop.
  [[nodiscard]] std::string hostDirectoryOf(const Text& name);
  // The handle of a lock held now on the directory of that status, as the
  // handle's own status tells: what syncs the directory without an open
  // of its own.
  [[nodiscard]] std::optional<HostHandle> handleOf(const HostStatus& directory) const;

 private:
  // The directory a lock is for, and which one it is.
  struct LockPlace {
    std::string directory;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The same directory, by what the host tells of it, or by its path
    // where the host tells nothing.
    bool isSameAs(const LockPlace& other) const;
  };
  struct TakenLock {
    LockPlace place;
    HostHandle handle;
    // The directory the handle holds, 0 and 0 where its status could not
    // be had: the place was looked up by path before the open, which a
    // directory renamed in between would have led elsewhere.
    std::uint64_t heldDevice = 0;
    std::uint64_t heldInode = 0;
    // The full names it was taken for, once per taking: held while any
    // is left.
    std::vector<std::string> takenFor;
  };
  bool lock(const ResolvedName& resolved, const LinkEnds& ends, bool wait);
  LockPlace lockPlaceOf(const ResolvedName& resolved, const LinkEnds& ends);
  // The directory as the sysop finds it named: by its real path.
  std::string realDirectory(const std::string& directory);
  // Lets go of one taking of the lock for the name of that full name, with
  // no host call but the close of the last; nothing when it took none.
  void unlock(const std::string& fullName);

  friend class DirectoryLock;

  HostFileSystem& fs_;
  HostPaths paths_;
  Notices& notices_;
  std::function<void()> beforeWaiting_;
  std::vector<TakenLock> locks_;
};

// One taking of a directory lock, let go when it goes: however the span
// it guards ends, the lock is let go without looking the name up again,
// a walk and a resolution of its links per upload saved.
class DirectoryLock {
 public:
  // Takes the lock as DirectoryLocks::lockDirectoryOf does with `wait`.
  DirectoryLock(DirectoryLocks& locks, const PlacedName& name);
  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;

 private:
  DirectoryLocks* locks_;
  std::string fullName_;
};

}  // namespace tagsmith
