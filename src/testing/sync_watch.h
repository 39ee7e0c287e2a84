// SyncWatch: a layer in front of the memory disk that passes every call on
// and counts the deletions and renames tried after a sync has failed.
//
// A failed sync must stop the work before anything is deleted or replaced
// on the strength of data that never reached the disk; a test puts this
// layer between the program and its disk to see that it does.
#pragma once

#include "testing/memory_fs.h"

namespace tagsmith {

class SyncWatch final : public HostFileSystem {
 public:
  explicit SyncWatch(MemoryFileSystem& disk) : disk_(disk) {}

  int changesAfterFailedSync() const { return changesAfterFailedSync_; }

  HostResult open(const std::string& path, HostAccess access, bool create) override {
    return disk_.open(path, access, create);
  }
  HostResult readAt(int handle, std::int64_t offset, char* buffer, std::size_t size) override {
    return disk_.readAt(handle, offset, buffer, size);
  }
  HostResult writeAt(int handle, std::int64_t offset, const char* data, std::size_t size) override {
    return disk_.writeAt(handle, offset, data, size);
  }
  HostResult size(int handle) override { return disk_.size(handle); }
  HostResult truncate(int handle, std::int64_t length) override {
    return disk_.truncate(handle, length);
  }
  HostResult sync(int handle) override { return noted(disk_.sync(handle)); }
  HostResult close(int handle) override { return disk_.close(handle); }
  bool lockedByOther(int handle, HostAccess access) override {
    return disk_.lockedByOther(handle, access);
  }
  HostResult remove(const std::string& path) override {
    countChange();
    return disk_.remove(path);
  }
  HostResult renameNoReplace(const std::string& from, const std::string& to) override {
    countChange();
    return disk_.renameNoReplace(from, to);
  }
  HostResult syncDirectory(const std::string& path) override {
    return noted(disk_.syncDirectory(path));
  }
  HostStatus status(const std::string& path) override { return disk_.status(path); }
  std::vector<HostEntry> list(const std::string& directory, int& error) override {
    return disk_.list(directory, error);
  }

 private:
  HostResult noted(HostResult result) {
    if (!result.ok()) syncFailed_ = true;
    return result;
  }
  void countChange() {
    if (syncFailed_) ++changesAfterFailedSync_;
  }

  MemoryFileSystem& disk_;
  bool syncFailed_ = false;
  int changesAfterFailedSync_ = 0;
};

}  // namespace tagsmith
