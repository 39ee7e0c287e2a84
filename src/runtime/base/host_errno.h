// An errno a host call failed with, asked what it means to the program.
// Every test of an errno above the host file system is one of these
// questions, so that what counts as, say, "no locks here" is decided once;
// channels' errno_map turns the answers into the program's error numbers.
#pragma once

#include <string>

namespace tagsmith {

class Errno {
 public:
  constexpr explicit Errno(int value) : value_(value) {}
  // The errno of a full disk, for a failure the program found itself.
  static Errno noSpaceLeft();

  [[nodiscard]] constexpr int value() const { return value_; }
  // The host's own words for it, as the C library gives them.
  [[nodiscard]] std::string words() const;

  // Nothing by that name (ENOENT).
  [[nodiscard]] bool missing() const;
  // A directory on the way is not one (ENOTDIR).
  [[nodiscard]] bool notADirectory() const;
  // Something stands at the name already (EEXIST).
  [[nodiscard]] bool exists() const;
  // A right is missing (EACCES).
  [[nodiscard]] bool accessDenied() const;
  // Not for this user, or the file is immutable or append-only (EPERM).
  [[nodiscard]] bool notPermitted() const;
  // Either of the two above: only the file's owner could (EACCES, EPERM).
  [[nodiscard]] bool ownerOnly() const;
  [[nodiscard]] bool readOnly() const;  // EROFS
  // In use: a mount point, or a program being run (EBUSY, ETXTBSY).
  [[nodiscard]] bool busy() const;
  [[nodiscard]] bool runningProgram() const;  // ETXTBSY
  [[nodiscard]] bool isDirectory() const;     // EISDIR
  [[nodiscard]] bool notEmpty() const;        // ENOTEMPTY
  [[nodiscard]] bool tooManyLinks() const;    // ELOOP
  [[nodiscard]] bool noDevice() const;        // ENXIO
  [[nodiscard]] bool invalid() const;         // EINVAL
  // A file system of its own (EXDEV).
  [[nodiscard]] bool otherFileSystem() const;
  // The disk, the quota or the file-size limit (ulimit -f) is full (ENOSPC,
  // EDQUOT, EFBIG).
  [[nodiscard]] bool noSpace() const;
  // No handle or memory left (EMFILE, ENFILE, ENOMEM).
  [[nodiscard]] bool outOfResources() const;
  // Another process holds what was asked for, and the call would have to
  // wait (EAGAIN, which is also EWOULDBLOCK).
  [[nodiscard]] bool wouldBlock() const;
  // A sharing or lock conflict: EAGAIN where locks are enforced, EDEADLK
  // from a lock wait.
  [[nodiscard]] bool lockConflict() const;
  // The file system does not do it (EOPNOTSUPP).
  [[nodiscard]] bool unsupported() const;
  // The file system keeps no leases (EINVAL, ENOSYS, EOPNOTSUPP).
  [[nodiscard]] bool noLeases() const;
  // The file system keeps no locks (ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL).
  [[nodiscard]] bool noLocks() const;
  // The file has no such extended attribute (ENODATA).
  [[nodiscard]] bool noSuchAttribute() const;
  [[nodiscard]] bool interrupted() const;  // EINTR
  // The reader of a pipe has gone (EPIPE).
  [[nodiscard]] bool readerGone() const;

  friend constexpr bool operator==(Errno, Errno) = default;

 private:
  int value_;
};

}  // namespace tagsmith
