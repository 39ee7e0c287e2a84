// A pseudo-terminal of 80 by 25 for a test, and a child process that runs
// the code under test on it: what a signal does to the terminal can only
// be seen from outside the process it ends.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tagsmith {

class Pty {
 public:
  Pty() {
    winsize size{25, 80, 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      throw std::runtime_error("openpty failed");
    }
  }
  ~Pty() {
    ::close(master_);
    ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // The end the test reads the screen from, and the program's end.
  [[nodiscard]] int master() const { return master_; }
  [[nodiscard]] int slave() const { return slave_; }

  // The terminal's mode as the program's end has it now.
  [[nodiscard]] termios mode() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

  // Everything written to the terminal that the test has not read yet.
  [[nodiscard]] std::string drain() const {
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    std::string all;
    char buffer[512];
    for (ssize_t got; (got = ::read(master_, buffer, sizeof buffer)) > 0;) {
      all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// Forks a child that runs `body(child)` and then ends.  The child calls
// ready() each time it has reached a point the test waits for, and the
// test waits with waitReady(); the child is the test's to end and reap.
class ForkedChild {
 public:
  template <typename Body>
  explicit ForkedChild(Body body) {
    if (::pipe(ready_) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      body(*this);
      ::_exit(0);
    }
    // Only the child writes: with its end closed here, a child that dies
    // early ends the test's wait instead of leaving it blocked.
    ::close(ready_[1]);
    ready_[1] = -1;
  }
  ~ForkedChild() { ::close(ready_[0]); }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  [[nodiscard]] pid_t pid() const { return pid_; }

  // In the child; exit status 2 when the test cannot be told.
  void ready() const {
    if (::write(ready_[1], "r", 1) != 1) ::_exit(2);
  }
  // In the test: false when the child ended without saying ready.
  [[nodiscard]] bool waitReady() const {
    char byte = 0;
    return ::read(ready_[0], &byte, 1) == 1;
  }

 private:
  int ready_[2] = {-1, -1};
  pid_t pid_ = -1;
};

}  // namespace tagsmith
