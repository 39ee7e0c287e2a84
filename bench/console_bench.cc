// console_bench: what a dot and a progress line cost, in bytes written and
// in time, on a terminal (a pseudo-terminal in raw output mode, read by a
// thread) and redirected (a pipe, read the same way).
//
//   build/bench/console_bench
#include <benchmark/benchmark.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/terminal/redirected_display.h"
#include "runtime/terminal/terminal_display.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"

namespace tagsmith {
namespace {

// Counts the bytes that reach the far end.  The console never writes a NUL
// (byte 0 is drawn as a blank and left out when redirected), so a NUL
// written here marks a point in the stream.
class Sink {
 public:
  enum class Kind { terminal, pipe };

  explicit Sink(Kind kind) {
    int ends[2];
    if (kind == Kind::terminal) {
      winsize size{25, 80, 0, 0};
      if (::openpty(&ends[0], &ends[1], nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("openpty");
      }
      termios raw{};
      ::tcgetattr(ends[1], &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(ends[1], TCSANOW, &raw);
    } else if (::pipe(ends) != 0) {
      throw std::runtime_error("pipe");
    }
    readFd_ = ends[0];
    writeFd_ = ends[1];
    drain_ = std::thread([this] { drain(); });
  }
  ~Sink() {
    ::close(writeFd_);
    drain_.join();
    ::close(readFd_);
  }

  int fd() const { return writeFd_; }
  void mark() {
    if (::write(writeFd_, "", 1) != 1) throw std::runtime_error("mark");
  }
  // Bytes between the first and the second mark, once both have arrived.
  std::size_t between() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (marks_.size() >= 2) return marks_[1] - marks_[0];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  void drain() {
    char buffer[65536];
    std::size_t count = 0;
    for (ssize_t got; (got = ::read(readFd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] == '\0') {
          std::lock_guard lock(mutex_);
          marks_.push_back(count);
        } else {
          ++count;
        }
      }
    }
  }

  int readFd_ = -1;
  int writeFd_ = -1;
  std::thread drain_;
  std::mutex mutex_;
  std::vector<std::size_t> marks_;
};

struct Rig {
  explicit Rig(Sink::Kind kind) : sink(kind) {
    if (kind == Sink::Kind::terminal) {
      display = std::make_unique<TerminalDisplay>(sink.fd(), GlyphSet::utf8);
    } else {
      display = std::make_unique<RedirectedDisplay>(sink.fd(), std::nullopt);
    }
    console = std::make_unique<Console>(*display, keyboard, clock);
    // The job's layout: a cleared screen, the window under the banner.
    console->clearScreen();
    console->setTextWindow(9, 24);
    console->setForeground(ColourNumber{12});
    sink.mark();
  }
  void report(benchmark::State& state) {
    sink.mark();
    const double bytes = static_cast<double>(sink.between());
    state.counters["bytes_per_op"] = bytes / static_cast<double>(state.iterations());
  }

  Sink sink;
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  std::unique_ptr<Display> display;
  std::unique_ptr<Console> console;
};

void dots(benchmark::State& state, Sink::Kind kind) {
  Rig rig(kind);
  const Text dot = ".";
  for (auto _ : state) rig.console->printText(dot);
  rig.report(state);
}

void progressLines(benchmark::State& state, Sink::Kind kind) {
  Rig rig(kind);
  rig.console->setForeground(ColourNumber{14});
  std::size_t line = 0;
  for (auto _ : state) {
    rig.console->printLine(Text::fromBytes("    Tagging NEWSDEMO.ZIP in D:\\BBS\\UPLOADS\\ line " +
                                           std::to_string(++line)));
  }
  rig.report(state);
}

BENCHMARK_CAPTURE(dots, terminal, Sink::Kind::terminal)->Iterations(100000);
BENCHMARK_CAPTURE(dots, redirected, Sink::Kind::pipe)->Iterations(100000);
BENCHMARK_CAPTURE(progressLines, terminal, Sink::Kind::terminal)->Iterations(10000);
BENCHMARK_CAPTURE(progressLines, redirected, Sink::Kind::pipe)->Iterations(10000);

}  // namespace
}  // namespace tagsmith

BENCHMARK_MAIN();
