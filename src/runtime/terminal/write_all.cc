#include "runtime/terminal/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tagsmith {

void writeAll(int fd, std::string_view bytes) {
  [[maybe_unused]] const int failed = writeWhole(fd, bytes);
}

int writeWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone left the descriptor non-blocking: wait until it drains.
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
    } else {
      // A write of nothing, which no device should answer with, counts as
      // a full one.
      return written < 0 ? errno : ENOSPC;
    }
  }
  return 0;
}

}  // namespace tagsmith
