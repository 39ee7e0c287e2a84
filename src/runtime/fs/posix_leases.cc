#include "runtime/fs/posix_leases.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "runtime/fs/posix_call.h"

namespace tagsmith::posix {

HostResult<void> holdOffWriters(HostHandle file, const WriterWait& wait) {
  // The kernel tells a lease holder of a waiting writer by a signal,
  // SIGIO unless told otherwise, and SIGIO ends a process by default.
  // SIGURG is ignored by default; the program asks for the lease's state
  // instead of waiting for the signal.
  if (::fcntl(file.id(), F_SETSIG, SIGURG) != 0) return failed();
  const auto deadline = std::chrono::steady_clock::now() + wait.patience;
  for (;;) {
    if (retryInterrupted([&] { return ::fcntl(file.id(), F_SETLEASE, F_RDLCK); }) == 0) return {};
    if (errno != EAGAIN || std::chrono::steady_clock::now() >= deadline) return failed();
    std::this_thread::sleep_for(wait.lookEvery);
  }
}

HostResult<bool> writerWaiting(HostHandle file) {
  // A lease being broken reads as what it is to become: none.
  const int lease = ::fcntl(file.id(), F_GETLEASE);
  if (lease < 0) return failed();
  return lease != F_RDLCK;
}

HostResult<void> letWritersIn(HostHandle file) {
  if (retryInterrupted([&] { return ::fcntl(file.id(), F_SETLEASE, F_UNLCK); }) != 0) {
    return failed();
  }
  return {};
}

}  // namespace tagsmith::posix
