// MemoryFileSystem: a POSIX-like file system in memory, for tests.
//
// Files and directories are inodes: a file renamed or deleted while open
// stays readable and writable through its handle, as on a POSIX disk.
// Permissions are one bit per inode ("writable"), honoured as an ordinary
// user would meet them: even the tests' stand-in for root cannot write a
// read-only file, but may delete it, since deletion asks the directory.
// Each inode also has permission bits, an owner and a group, which only
// setOwner and setMode look at: the disk runs as root unless runAs says
// otherwise, and only root may give a file away or to a group it is not
// in.  Symbolic links are followed as POSIX follows them.
//
// Beyond the host calls it offers what tests need to set up a disk and to
// break it:
// - fault injection: the n-th call of an operation kind fails with a chosen
//   errno, or the n-th writeAt writes only part of its bytes; a failed sync
//   drops the file's pending changes for good (Inode::failSync);
// - a count of mutating operations and a hook run right after the k-th, so a
//   sweep can stop a run at every point (the hook may throw: the file system
//   is then in the state right after that operation);
// - a power-cut model: per file the data as of its last sync, per directory
//   the entries as of its last syncDirectory; powerCut() turns the present
//   state into what a disk could show after the power failed.
//
// Setup helpers (putFile, makeDirectory, ...) act on the durable state at
// once, count no mutation and never fail: they are the disk as it was
// before the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fs/host_fs.h"
#include "testing/memory_inode.h"

namespace tagsmith {

// The host calls, for fault injection and call counts.
enum class FsOp {
  open,
  readAt,
  writeAt,
  size,
  truncate,
  sync,
  close,
  remove,
  rename,
  syncDirectory,
  status,
  openStatus,
  list,
  realPath,
  linkStatus,
  linkTarget,
  setOwner,
  setMode,
  extendedAttributeNames,
  extendedAttribute,
  setExtendedAttribute,
  removeExtendedAttribute,
  lockDirectory,
  holdOffWriters,
  writerWaiting,
  letWritersIn,
  becomeUser
};
inline constexpr int fsOpCount = static_cast<int>(FsOp::becomeUser) + 1;

// The call's name as the interface spells it, for the sweeps' findings.
constexpr const char* fsOpName(FsOp op) {
  switch (op) {
    case FsOp::open:
      return "open";
    case FsOp::readAt:
      return "readAt";
    case FsOp::writeAt:
      return "writeAt";
    case FsOp::size:
      return "size";
    case FsOp::truncate:
      return "truncate";
    case FsOp::sync:
      return "sync";
    case FsOp::close:
      return "close";
    case FsOp::remove:
      return "remove";
    case FsOp::rename:
      return "rename";
    case FsOp::syncDirectory:
      return "syncDirectory";
    case FsOp::status:
      return "status";
    case FsOp::openStatus:
      return "openStatus";
    case FsOp::list:
      return "list";
    case FsOp::realPath:
      return "realPath";
    case FsOp::linkStatus:
      return "linkStatus";
    case FsOp::linkTarget:
      return "linkTarget";
    case FsOp::setOwner:
      return "setOwner";
    case FsOp::setMode:
      return "setMode";
    case FsOp::extendedAttributeNames:
      return "extendedAttributeNames";
    case FsOp::extendedAttribute:
      return "extendedAttribute";
    case FsOp::setExtendedAttribute:
      return "setExtendedAttribute";
    case FsOp::removeExtendedAttribute:
      return "removeExtendedAttribute";
    case FsOp::lockDirectory:
      return "lockDirectory";
    case FsOp::holdOffWriters:
      return "holdOffWriters";
    case FsOp::writerWaiting:
      return "writerWaiting";
    case FsOp::letWritersIn:
      return "letWritersIn";
    case FsOp::becomeUser:
      return "becomeUser";
  }
  return "?";
}

class MemoryFileSystem final : public HostFileSystem {
 public:
  MemoryFileSystem();
  // Inodes are shared with handles and directory histories; a copy would
  // share them too, so there is none.
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  HostResult<HostHandle> open(const std::string& path, HostAccess access, bool create) override;
  HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                                 std::size_t size) override;
  HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                  std::size_t size) override;
  HostResult<std::int64_t> size(HostHandle file) override;
  HostResult<void> truncate(HostHandle file, std::int64_t length) override;
  HostResult<void> sync(HostHandle file) override;
  HostResult<void> close(HostHandle file) override;
  bool lockedByOther(HostHandle file, HostAccess access) override;
  HostResult<void> remove(const std::string& path) override;
  HostResult<void> renameNoReplace(const std::string& from, const std::string& to) override;
  HostResult<void> syncDirectory(const std::string& path) override;
  // Counted and failed as a syncDirectory: the same sync, by another way.
  HostResult<void> syncOpenDirectory(HostHandle directory) override;
  HostResult<HostStatus> status(const std::string& path) override;
  HostResult<HostStatus> openStatus(HostHandle file) override;
  HostResult<void> list(const std::string& directory, const EntryVisitor& visit) override;
  HostResult<HostStatus> linkStatus(const std::string& path) override;
  HostResult<std::string> linkTarget(const std::string& path) override;
  HostResult<void> setOwner(HostHandle file, HostId owner, HostId group) override;
  HostResult<void> setMode(HostHandle file, std::uint32_t mode) override;
  // Extended attributes as Linux keeps them: security. and trusted. ones
  // only root may set, an access list only the file's owner or root (its
  // value must be one, and it sets the permission bits as it does on a
  // disk), a user. one whoever may write the file.
  HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file) override;
  HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name) override;
  HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                        const std::string& value) override;
  HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name) override;
  HostResult<void> removeExtendedAttributeAt(const std::string& path,
                                             const std::string& name) override;
  HostResult<std::string> realPath(const std::string& path) override;
  // A directory locked by another process (setLockedByOther) or through
  // another of our handles cannot be had: EWOULDBLOCK, also with `wait`,
  // which here would wait forever.
  HostResult<HostHandle> lockDirectory(const std::string& path, bool wait) override;
  // Writers are held off as by a lease: only for a handle open for reading
  // alone (else EAGAIN), only by the file's owner or root (else EACCES).
  // An open for writing meanwhile is noted but goes ahead at once: here
  // the writer may write before it is let in, which a program that reads
  // on to the end after letting it in takes as well.
  HostResult<void> holdOffWriters(HostHandle file, const WriterWait& wait) override;
  HostResult<bool> writerWaiting(HostHandle file) override;
  HostResult<void> letWritersIn(HostHandle file) override;
  // Who the disk's calls run as from then on; only root may become
  // another user.
  HostId effectiveUser() override { return user_; }
  HostResult<void> becomeUser(HostId user, HostId group) override;

  // The open of another process, the board's: the file where it is, a new
  // one where it is not, a link followed (O_CREAT without O_EXCL).
  HostResult<HostHandle> openOrCreate(const std::string& path, HostAccess access);
  // Runs `hook` when holdOffWriters finds a file open for writing, in the
  // time the host would wait for its writer (the hook may finish the
  // writer's work and close its handle); a writer still there afterwards
  // is EAGAIN, as when the host has waited long enough.
  void onWaitForWriters(std::function<void()> hook) { waitForWriters_ = std::move(hook); }

  // Setup: creates the directory and any missing parents.
  void makeDirectory(const std::string& path);
  // Setup: creates or replaces the file (parents made as needed).
  void putFile(const std::string& path, std::string_view bytes);
  void setWritable(const std::string& path, bool writable);
  // Setup: a symbolic link holding `target` (parents made as needed).
  void makeLink(const std::string& path, const std::string& target);
  // Setup: a second name `path` for the file at `existing`, a hard link.
  void makeHardLink(const std::string& existing, const std::string& path);
  // Setup: the owner, group and permission bits of what `path` leads to.
  void setAttributes(const std::string& path, HostId owner, HostId group, std::uint32_t mode);
  // Setup: an extended attribute of what `path` leads to, an access list
  // setting the permission bits as on a disk.
  void putExtendedAttribute(const std::string& path, const std::string& name,
                            const std::string& value);
  // Setup: the disk keeps no attribute whose name begins with `prefix`
  // ("system.posix_acl_access" for one mounted without access lists):
  // setting one is EOPNOTSUPP.  What putExtendedAttribute put stays.
  void refuseExtendedAttributes(const std::string& prefix) { refused_.push_back(prefix); }
  // The extended attributes of what `path` leads to, name -> value.
  std::map<std::string, std::string> extendedAttributes(const std::string& path) const;
  // The user the disk's calls run as, and the groups it is in; new files
  // belong to that user and the first group.
  void runAs(HostId user, std::vector<HostId> groups);
  // Another process holds a lock on the file or directory that conflicts
  // with any access.
  void setLockedByOther(const std::string& path, bool locked);
  // Whether one of our handles holds the directory's lock.
  bool directoryLocked(const std::string& path) const;
  // A fresh program start: the disk's calls run again as runAs said,
  // whoever becomeUser made the last program.  Until endProgram, what is
  // opened other than by openOrCreate is the program's.
  void startProgram() {
    user_ = startUser_;
    groups_ = startGroups_;
    programRunning_ = true;
  }
  // The program is gone, however it ended, and its handles with it: a run
  // stopped by a throwing hook leaves one that its call had not returned
  // yet.  Handles of other processes stay open.
  void endProgram();

  // The file's present bytes; nothing when no regular file is there.
  std::optional<std::string> fileBytes(const std::string& path) const;
  // Every regular file reachable from the root, path -> bytes.
  std::map<std::string, std::string> files() const;
  int openHandles() const { return static_cast<int>(handles_.size()); }

  // The nth call of `op` from now on fails with `errnoValue`.
  void failCall(FsOp op, int nth, int errnoValue);
  // The nth writeAt from now on writes only `written` bytes (fewer than asked).
  void shortWrite(int nth, std::size_t written);
  // Every readAt from now on moves at most `most` bytes, as a read of a
  // file still being written may; data then meets block edges anywhere.
  void limitReads(std::size_t most) { readLimit_ = most; }
  std::int64_t calls(FsOp op) const { return calls_[static_cast<std::size_t>(op)]; }

  // Mutating operations: creating a file, writing, truncating, removing,
  // renaming, and the syncs (they change what a power cut leaves).
  std::int64_t mutations() const { return mutations_; }
  // Runs `hook` right after the mutation that brings the count to k.
  void afterMutation(std::int64_t k, std::function<void()> hook);

  // The power fails: every handle is gone, and each file and directory keeps
  // its durable state plus whatever part of its unsynced changes `policy`
  // lets survive.  The result becomes the new durable state.
  void powerCut(const CutPolicy& policy);

 private:
  struct Handle {
    std::shared_ptr<Inode> inode;
    HostAccess access;
    bool locks = false;  // a directory lock held through this handle
    bool holdsOffWriters = false;
    bool writerCame = false;  // an open for writing since holdOffWriters
    bool program = false;     // opened by the program, not another process
  };
  struct Fault {
    FsOp op;
    std::int64_t at;
    int errnoValue;
    std::optional<std::size_t> written;
  };
  struct Found {
    std::shared_ptr<Inode> parent;  // null when a directory on the way is missing
    std::string name;
    std::shared_ptr<Inode> inode;  // null when the last component is missing
    int errnoValue = 0;            // ENOENT, ENOTDIR or ELOOP for the way
    std::string path;              // where it lies, every link on the way followed
  };

  // Links on the way are followed, and one at the last component when
  // `followLast`.
  Found find(const std::string& path, bool followLast = true) const;
  // The attribute's removal, the right to it checked, once the file is
  // found.
  HostResult<void> removeAttributeOf(Inode& inode, const std::string& name);
  HostResult<HostStatus> statusAt(const std::string& path, bool followLast) const;
  HostStatus statusOf(const std::shared_ptr<Inode>& inode) const;
  // The names that lead to the inode; one for a file open with no name left.
  std::uint64_t linksTo(const std::shared_ptr<Inode>& inode) const;
  std::shared_ptr<Inode> newInode(HostKind kind);
  std::shared_ptr<Inode> setupDirectory(const std::string& path);
  Handle* handleFor(HostHandle file);
  // By the permission bits, as the user the disk runs as.
  bool mayWrite(const Inode& inode) const;
  // Counts the call; the fault armed for it, if any.
  const Fault* enter(FsOp op);
  void mutated();

  std::shared_ptr<Inode> root_;
  std::vector<std::weak_ptr<Inode>> inodes_;  // creation order, for the power cut
  std::uint64_t inodesMade_ = 0;              // the last inode number given
  std::map<int, Handle> handles_;             // by handle id
  int nextHandle_ = 3;
  std::vector<Fault> faults_;
  std::optional<std::size_t> readLimit_;
  std::int64_t calls_[fsOpCount] = {};
  std::int64_t mutations_ = 0;
  std::map<std::int64_t, std::function<void()>> hooks_;
  std::function<void()> waitForWriters_;
  std::vector<std::string> refused_;  // attribute name prefixes the disk keeps none of
  bool programRunning_ = false;
  bool openingForOther_ = false;  // within openOrCreate
  HostId user_ = 0;
  std::vector<HostId> groups_{0};
  HostId startUser_ = 0;
  std::vector<HostId> startGroups_{0};
};

}  // namespace tagsmith
