// PosixFileSystem: the host file system as Linux offers it.
//
// Symbolic links are followed wherever a file or a directory is looked at
// or opened to be read: a board whose directories are links to other disks
// is then reached as if the links were the directories.  A file opened to
// be written or created never is reached through a link at its last
// component, and removing or renaming a link acts on the link itself.  Every descriptor is
// close-on-exec, and calls cut short by a signal are made again.
#pragma once

#include "runtime/fs/host_fs.h"

namespace tagsmith {

class PosixFileSystem final : public HostFileSystem {
 public:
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
  HostResult<void> syncOpenDirectory(HostHandle directory) override;

  HostResult<HostStatus> status(const std::string& path) override;
  HostResult<HostStatus> openStatus(HostHandle file) override;
  HostResult<void> list(const std::string& directory, const EntryVisitor& visit) override;
  HostResult<HostStatus> linkStatus(const std::string& path) override;
  HostResult<std::string> linkTarget(const std::string& path) override;
  HostResult<void> setOwner(HostHandle file, HostId owner, HostId group) override;
  HostResult<void> setMode(HostHandle file, std::uint32_t mode) override;
  HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file) override;
  HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name) override;
  HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                        const std::string& value) override;
  HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name) override;
  HostResult<void> removeExtendedAttributeAt(const std::string& path,
                                             const std::string& name) override;
  HostResult<std::string> realPath(const std::string& path) override;
  HostResult<HostHandle> lockDirectory(const std::string& path, bool wait) override;
  HostResult<void> holdOffWriters(HostHandle file, const WriterWait& wait) override;
  HostResult<bool> writerWaiting(HostHandle file) override;
  HostResult<void> letWritersIn(HostHandle file) override;
  HostId effectiveUser() override;
  HostResult<void> becomeUser(HostId user, HostId group) override;
};

}  // namespace tagsmith
