// HostFileSystem: the one way from the program to the disk.
//
// The channels, the name lookup and the job's recovery never call POSIX
// themselves; they go through this small interface.  PosixFileSystem is the
// real one; MemoryFileSystem keeps files in memory for tests and can fail a
// chosen call or model a power cut.  Paths are host paths ("/srv/bbs/ul.log").
//
// Results carry the host's errno in `error` (0 on success); turning an errno
// into one of the program's error numbers happens in exactly one place, the
// channels' error mapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tagsmith {

struct HostResult {
  std::int64_t value = 0;  // a handle, a byte count or a size
  int error = 0;           // errno, 0 when the call succeeded
  bool ok() const { return error == 0; }
};

enum class HostKind { missing, regular, directory, other };

struct HostStatus {
  HostKind kind = HostKind::missing;
  bool writable = false;  // a write permission bit is set
  std::int64_t size = 0;
  int error = 0;  // errno when the status could not be had (ENOENT for missing)
};

struct HostEntry {
  std::string name;
  HostKind kind = HostKind::other;
};

enum class HostAccess { read, write, readWrite };

class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  // Opens a file; with `create`, a missing file is created empty (mode 0666
  // less the umask).  value is the handle.
  virtual HostResult open(const std::string& path, HostAccess access, bool create) = 0;
  // Positional reads and writes; value is the byte count moved.
  virtual HostResult readAt(int handle, std::int64_t offset, char* buffer, std::size_t size) = 0;
  virtual HostResult writeAt(int handle, std::int64_t offset, const char* data,
                             std::size_t size) = 0;
  virtual HostResult size(int handle) = 0;
  virtual HostResult truncate(int handle, std::int64_t length) = 0;
  // Makes the file's data and size durable.
  virtual HostResult sync(int handle) = 0;
  virtual HostResult close(int handle) = 0;
  // True when another process holds a lock on the file that conflicts with
  // the access asked for.
  virtual bool lockedByOther(int handle, HostAccess access) = 0;

  virtual HostResult remove(const std::string& path) = 0;
  // Renames without ever replacing: EEXIST when `to` exists.
  virtual HostResult renameNoReplace(const std::string& from, const std::string& to) = 0;
  // Makes the directory's entries (creations, deletions, renames) durable.
  virtual HostResult syncDirectory(const std::string& path) = 0;

  virtual HostStatus status(const std::string& path) = 0;
  // The entries of a directory, "." and ".." left out, in byte order of
  // their names.  `error` receives errno on failure.
  virtual std::vector<HostEntry> list(const std::string& directory, int& error) = 0;
};

}  // namespace tagsmith
