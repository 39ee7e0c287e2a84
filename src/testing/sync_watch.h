// SyncWatch: a layer in front of the memory disk that passes every call on
// and counts the deletions and renames tried after a sync has failed.
//
// A failed sync must stop the work before anything is deleted or replaced
// on the strength of data that never reached the disk; a test puts this
// layer between the program and its disk to see that it does.
#pragma once

#include "testing/host_fs_wrapper.h"

namespace tagsmith {

class SyncWatch final : public HostFileSystemWrapper {
 public:
  using HostFileSystemWrapper::HostFileSystemWrapper;

  int changesAfterFailedSync() const { return changesAfterFailedSync_; }

  HostResult<void> sync(HostHandle file) override {
    return noted(HostFileSystemWrapper::sync(file));
  }
  HostResult<void> syncDirectory(const std::string& path) override {
    return noted(HostFileSystemWrapper::syncDirectory(path));
  }
  HostResult<void> syncOpenDirectory(HostHandle directory) override {
    return noted(HostFileSystemWrapper::syncOpenDirectory(directory));
  }
  HostResult<void> remove(const std::string& path) override {
    countChange();
    return HostFileSystemWrapper::remove(path);
  }
  HostResult<void> renameNoReplace(const std::string& from, const std::string& to) override {
    countChange();
    return HostFileSystemWrapper::renameNoReplace(from, to);
  }

 private:
  HostResult<void> noted(HostResult<void> result) {
    if (!result.ok()) syncFailed_ = true;
    return result;
  }
  void countChange() {
    if (syncFailed_) ++changesAfterFailedSync_;
  }

  bool syncFailed_ = false;
  int changesAfterFailedSync_ = 0;
};

}  // namespace tagsmith
