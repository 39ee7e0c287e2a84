// measure_run: runs one command the way a nightly event runs the program,
// and prints what the run cost.
//
//   measure_run DIR [NAME=VALUE...] COMMAND [ARGS...]
//
// COMMAND (looked up in PATH; a path with a slash is taken from DIR) runs
// in DIR with the settings added to its environment.  Its standard output
// and error go into a pipe that is read here and thrown away; its standard
// input is a pipe that gets a byte every half millisecond, so that each
// pause of the program ends soon after it starts.  Each byte is taken back
// a moment after it was written: the keyboard waits on an empty input for
// the next byte, but looks at a non-empty one only every 10 ms.  A pause
// that starts while a byte lies there still takes those 10 ms; bench/run
// counts the time the program waits and takes it off where it matters.
//
// Printed, on one line: wall=<ms> rss=<KiB> read=<bytes> written=<bytes>.
// read and written count every byte through read(2) and write(2) and their
// kin (the process's rchar and wchar).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// rchar and wchar of a process that has ended but is not yet reaped.
void readIoCounters(pid_t pid, long long& read, long long& written) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") read = value;
    if (key == "wchar:") written = value;
  }
}

class KeyFeeder {
 public:
  explicit KeyFeeder(int readEnd, int writeEnd) : readEnd_(readEnd), writeEnd_(writeEnd) {
    ::fcntl(readEnd_, F_SETFL, O_NONBLOCK);
    thread_ = std::thread([this] { feed(); });
  }
  ~KeyFeeder() {
    running_ = false;
    thread_.join();
  }
  KeyFeeder(const KeyFeeder&) = delete;
  KeyFeeder& operator=(const KeyFeeder&) = delete;

 private:
  void feed() {
    char drained[64];
    while (running_) {
      if (::write(writeEnd_, "k", 1) != 1) return;
      // A sleep this short would oversleep by more than its own length.
      const Clock::time_point written = Clock::now();
      while (Clock::now() - written < std::chrono::microseconds(20)) {
      }
      while (::read(readEnd_, drained, sizeof drained) > 0) {
      }
      std::this_thread::sleep_for(std::chrono::microseconds(480));
    }
  }

  int readEnd_;
  int writeEnd_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: measure_run DIR [NAME=VALUE...] COMMAND [ARGS...]\n");
    return 2;
  }
  int commandAt = 2;
  std::vector<char*> environment;
  for (; commandAt < argc && std::strchr(argv[commandAt], '=') != nullptr; ++commandAt) {
    environment.push_back(argv[commandAt]);
  }
  if (commandAt == argc) return 2;
  for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
  environment.push_back(nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  int input[2];
  int output[2];
  if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, output[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, argv[1]);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[commandAt], &actions, nullptr, argv + commandAt,
                                     environment.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    std::fprintf(stderr, "measure_run: cannot start %s\n", argv[commandAt]);
    return 1;
  }

  {
    const KeyFeeder feeder(input[0], input[1]);
    char buffer[65536];
    while (::read(output[0], buffer, sizeof buffer) > 0) {
    }
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  }
  const Clock::time_point end = Clock::now();
  long long read = 0;
  long long written = 0;
  readIoCounters(pid, read, written);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);

  std::printf("wall=%.2f rss=%ld read=%lld written=%lld\n", millisecondsBetween(start, end),
              usage.ru_maxrss, read, written);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
