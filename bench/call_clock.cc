// call_clock: a preloaded library that counts two kinds of calls of a
// process and the time spent in them, so that a benchmark can tell, inside
// the very run it measures, what durability costs and how long the process
// only waited.
//
//   LD_PRELOAD=libcall_clock.so CALL_CLOCK_OUT=FILE COMMAND
//
// fsync is the durability.  poll is where the program waits for a key to
// end a pause and for nothing else (a redirected output polls only when a
// reader falls behind, which the benchmark's reader never does).  At exit
// the process appends "<fsyncs> <fsync ms> <polls> <poll ms>" as one line
// to FILE.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

struct Tally {
  long calls = 0;
  Clock::duration spent{};

  template <typename Call>
  auto time(Call call) {
    const Clock::time_point start = Clock::now();
    const auto result = call();
    spent += Clock::now() - start;
    ++calls;
    return result;
  }
  double milliseconds() const { return std::chrono::duration<double, std::milli>(spent).count(); }
};

Tally syncs;
Tally polls;

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

struct Report {
  ~Report() {
    const char* out = std::getenv("CALL_CLOCK_OUT");
    if (out == nullptr) return;
    const int fd = ::open(out, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%ld %.3f %ld %.3f\n", syncs.calls,
                                     syncs.milliseconds(), polls.calls, polls.milliseconds());
    if (length > 0) (void)!::write(fd, line, static_cast<std::size_t>(length));
    ::close(fd);
  }
} report;

}  // namespace

extern "C" int fsync(int fd) {
  static const auto call = real<int (*)(int)>("fsync");
  return syncs.time([&] { return call(fd); });
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
  static const auto call = real<int (*)(pollfd*, nfds_t, int)>("poll");
  return polls.time([&] { return call(fds, count, timeout); });
}
