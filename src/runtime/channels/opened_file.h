// OpenedFile: a file a channel operation opens for itself, outside any
// channel, closed on every way out.
#pragma once

#include <utility>

#include "runtime/fs/host_fs.h"

namespace tagsmith {

class OpenedFile {
 public:
  OpenedFile(HostFileSystem& fs, HostHandle handle) : fs_(fs), handle_(handle) {}
  ~OpenedFile() {
    if (handle_.valid()) (void)fs_.close(handle_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  HostHandle get() const { return handle_; }
  [[nodiscard]] HostResult<void> close() { return fs_.close(std::exchange(handle_, HostHandle())); }

 private:
  HostFileSystem& fs_;
  HostHandle handle_;
};

}  // namespace tagsmith
