// PosixFileSystem: the host file system as Linux offers it.
//
// Symbolic links are followed wherever a file or a directory is looked at
// or opened: a board whose directories are links to other disks is then
// reached as if the links were the directories.  Removing or renaming a
// link acts on the link itself.  Every descriptor is close-on-exec, and
// calls cut short by a signal are made again.
#pragma once

#include "runtime/fs/host_fs.h"

namespace tagsmith {

class PosixFileSystem final : public HostFileSystem {
 public:
  HostResult open(const std::string& path, HostAccess access, bool create) override;
  HostResult readAt(int handle, std::int64_t offset, char* buffer, std::size_t size) override;
  HostResult writeAt(int handle, std::int64_t offset, const char* data, std::size_t size) override;
  HostResult size(int handle) override;
  HostResult truncate(int handle, std::int64_t length) override;
  HostResult sync(int handle) override;
  HostResult close(int handle) override;
  bool lockedByOther(int handle, HostAccess access) override;

  HostResult remove(const std::string& path) override;
  HostResult renameNoReplace(const std::string& from, const std::string& to) override;
  HostResult syncDirectory(const std::string& path) override;

  HostStatus status(const std::string& path) override;
  std::vector<HostEntry> list(const std::string& directory, int& error) override;
};

}  // namespace tagsmith
