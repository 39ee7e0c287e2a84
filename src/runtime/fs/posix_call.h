// How every POSIX piece of the host file system makes its calls: a call
// cut short by a signal is made again, a failure is the errno it left, and
// a descriptor opened along the way is closed on every path out.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

// A call a signal cut short (EINTR) has done nothing yet: it is made again.
template <typename Call>
auto retryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

inline HostFailure failed() {
  return {errno};
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace tagsmith::posix
