// HostFileSystem: the one way from the program to the disk.
//
// The channels, the name lookup and the job's recovery never call POSIX
// themselves; they go through this small interface.  PosixFileSystem is the
// real one; MemoryFileSystem keeps files in memory for tests and can fail a
// chosen call or model a power cut.  Paths are host paths ("/srv/bbs/ul.log").
//
// Every call that can fail says so the same way: a HostResult carrying the
// host's errno.  Turning an errno into one of the program's error numbers
// happens in exactly one place, the channels' error mapping.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tagsmith {

// An open host file, as the file system that opened it knows it.  It owns
// nothing: whoever opened it closes it through the same file system.
class HostHandle {
 public:
  constexpr HostHandle() = default;
  constexpr explicit HostHandle(int id) : id_(id) {}
  [[nodiscard]] constexpr int id() const { return id_; }
  [[nodiscard]] constexpr bool valid() const { return id_ >= 0; }
  friend constexpr bool operator==(HostHandle, HostHandle) = default;

 private:
  int id_ = -1;
};

// The errno a host call failed with; never 0.
struct HostFailure {
  int errnoValue;
};

// What a host call gives: its value, or the errno it failed with.
template <typename Value>
struct [[nodiscard]] HostResult {
  // Implicit, so that a host call returns its value or its failure as it is.
  HostResult(Value given) : value(std::move(given)) {}  // NOLINT(google-explicit-constructor)
  // NOLINTNEXTLINE(google-explicit-constructor)
  HostResult(HostFailure failure) : errnoValue(failure.errnoValue) {}
  bool ok() const { return errnoValue == 0; }

  Value value{};
  int errnoValue = 0;  // 0 when the call succeeded
};

// The result of a call that gives nothing but its success.
template <>
struct [[nodiscard]] HostResult<void> {
  HostResult() = default;
  // Implicit, as above.
  // NOLINTNEXTLINE(google-explicit-constructor)
  HostResult(HostFailure failure) : errnoValue(failure.errnoValue) {}
  bool ok() const { return errnoValue == 0; }

  int errnoValue = 0;
};

// `link` only from linkStatus: every other call follows symbolic links.
enum class HostKind { missing, regular, directory, other, link };

// A user or group id; keepId leaves it as it is in setOwner.
using HostId = std::uint32_t;
inline constexpr HostId keepId = static_cast<HostId>(-1);

struct HostStatus {
  HostKind kind = HostKind::missing;
  bool writable = false;  // a write permission bit is set
  std::int64_t size = 0;
  std::uint32_t mode = 0;  // the permission bits (07777)
  HostId owner = 0;
  HostId group = 0;
  // Which file it is: one file under two paths (a directory reached
  // through a link) has the same pair; 0 and 0 where the host does not
  // tell.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // How many names lead to the file: a name the program makes for itself
  // that shares its file with another name is none of its work.
  std::uint64_t links = 1;
  // When the file's data, size, rights or names last changed, in
  // nanoseconds: with the inode and the size it tells one file from
  // another that took its inode number once it was deleted, and a file
  // from the same one changed since.
  std::int64_t changeTime = 0;
};

enum class HostAccess { read, write, readWrite };

// How long a hold of other writers waits for those that have the file
// open, and how often it looks again meanwhile: the caller's to say.
struct WriterWait {
  std::chrono::milliseconds patience{0};
  std::chrono::milliseconds lookEvery{1};
};

class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  // Opens a file that is there; with `create`, makes a new empty one (mode
  // 0666 less the umask) and fails with EEXIST when anything, a symbolic
  // link too, is under that name.  A file opened to be written is never
  // reached through a symbolic link at the last component (ELOOP): what
  // the program writes is its own file, not one a link leads to.
  virtual HostResult<HostHandle> open(const std::string& path, HostAccess access, bool create) = 0;
  // Positional reads and writes; the value is the byte count moved.
  virtual HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                                         std::size_t size) = 0;
  virtual HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                          std::size_t size) = 0;
  virtual HostResult<std::int64_t> size(HostHandle file) = 0;
  virtual HostResult<void> truncate(HostHandle file, std::int64_t length) = 0;
  // Makes the file's data and size durable.
  virtual HostResult<void> sync(HostHandle file) = 0;
  virtual HostResult<void> close(HostHandle file) = 0;
  // True when another process holds a lock on the file that conflicts with
  // the access asked for; false too when the host cannot tell.
  virtual bool lockedByOther(HostHandle file, HostAccess access) = 0;

  virtual HostResult<void> remove(const std::string& path) = 0;
  // Renames without ever replacing: EEXIST when `to` exists.
  virtual HostResult<void> renameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries (creations, deletions, renames) durable.
  virtual HostResult<void> syncDirectory(const std::string& path) = 0;
  // The same for the directory open through `directory` (a lock's
  // handle), with no open of its own.
  virtual HostResult<void> syncOpenDirectory(HostHandle directory) = 0;

  // ENOENT for a missing file.
  virtual HostResult<HostStatus> status(const std::string& path) = 0;
  // The status of an open file, whatever name leads to it now, or none.
  virtual HostResult<HostStatus> openStatus(HostHandle file) = 0;
  // Hands every entry of a directory to `visit`, "." and ".." left out,
  // in no given order.  The entries are streamed: nothing of a directory
  // of a hundred thousand files is held at once.  A failure may come after
  // some entries were handed over; the caller then drops what it saw.
  using EntryVisitor = std::function<void(std::string_view name, HostKind kind)>;
  virtual HostResult<void> list(const std::string& directory, const EntryVisitor& visit) = 0;
  // The entry itself, a symbolic link not followed.
  virtual HostResult<HostStatus> linkStatus(const std::string& path) = 0;
  // What a symbolic link holds, as it holds it (EINVAL for no link).
  virtual HostResult<std::string> linkTarget(const std::string& path) = 0;
  // The owner and group of an open file; keepId leaves one as it is.
  virtual HostResult<void> setOwner(HostHandle file, HostId owner, HostId group) = 0;
  // The permission bits of an open file.
  virtual HostResult<void> setMode(HostHandle file, std::uint32_t mode) = 0;
  // The extended attributes of an open file, by their full names
  // ("user.checksum", "system.posix_acl_access"): those the process may
  // see, EOPNOTSUPP where the file system keeps none.
  virtual HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file) = 0;
  // One attribute's value; ENODATA when the file has none of that name.
  virtual HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name) = 0;
  // Gives an open file the attribute, made or replaced.  EOPNOTSUPP where
  // the file system keeps no attribute of that namespace, EPERM where the
  // process may not set it.
  virtual HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                                const std::string& value) = 0;
  // Takes the attribute off an open file; ENODATA when it has none of that
  // name.
  virtual HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name) = 0;
  // The same for the entry at `path`, with no open of its own; a symbolic
  // link is not followed, and takes no user. attribute (EPERM).
  virtual HostResult<void> removeExtendedAttributeAt(const std::string& path,
                                                     const std::string& name) = 0;
  // The absolute path with every symbolic link, "." and ".." resolved, as
  // the host gives the working directory; ENOENT when nothing is there.
  virtual HostResult<std::string> realPath(const std::string& path) = 0;
  // Opens a directory and takes an exclusive advisory lock on it (flock,
  // not fcntl: those go with any descriptor of the file that is closed),
  // held until the handle is closed or the process ends, so a crash leaves
  // nothing behind.  With `wait` it waits while another process holds it;
  // else EWOULDBLOCK.  ENOLCK, EOPNOTSUPP, ENOSYS or EINVAL: the file
  // system keeps no locks.
  virtual HostResult<HostHandle> lockDirectory(const std::string& path, bool wait) = 0;

  // Keeps other processes from writing a file open for reading, as a read
  // lease does, so that the program can tell when a file it is about to
  // delete has its last writer's data.  Waits while another open of the
  // file may write, as `wait` says (then EAGAIN; with no patience, it only
  // looks); from then on, an open of it for writing waits until
  // letWritersIn or the close of `file`.  EINVAL, ENOSYS or EOPNOTSUPP
  // where the file system keeps no leases; EACCES or EPERM for a file of
  // another user.
  virtual HostResult<void> holdOffWriters(HostHandle file, const WriterWait& wait) = 0;
  // Whether an open for writing has come since holdOffWriters and waits.
  virtual HostResult<bool> writerWaiting(HostHandle file) = 0;
  // Ends holdOffWriters: a waiting open goes ahead.
  virtual HostResult<void> letWritersIn(HostHandle file) = 0;

  // The user the process acts as, its effective user id: 0 is root.
  virtual HostId effectiveUser() = 0;
  // Becomes `user` and `group` for the rest of the process, with no way
  // back: no supplementary groups, then the group, then the user, real,
  // effective and saved ids alike.  The group goes first because once the
  // user is given up the groups can no longer be changed.  Any step that
  // fails, or ids that are not as asked afterwards, fail the call.
  virtual HostResult<void> becomeUser(HostId user, HostId group) = 0;
};

}  // namespace tagsmith
