#include "runtime/terminal/end_signals.h"

#include <unistd.h>

#include "runtime/terminal/console_setup_error.h"

namespace tagsmith {
namespace {

volatile std::sig_atomic_t modeKept = 0;
int modeFd = -1;
termios keptMode{};
volatile std::sig_atomic_t resetKept = 0;
int resetFd = -1;

void giveBackAndEnd(int signal) {
  if (modeKept) ::tcsetattr(modeFd, TCSANOW, &keptMode);
  if (resetKept) {
    const ssize_t ignored =
        ::write(resetFd, EndSignals::displayReset, sizeof EndSignals::displayReset - 1);
    static_cast<void>(ignored);
  }
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  // Blocked until this handler returns, then delivered with its default
  // action, so the parent sees the program end by that signal.
  ::raise(signal);
}

}  // namespace

EndSignals::EndSignals() {
  struct sigaction action {};
  action.sa_handler = giveBackAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int other : signals_) sigaddset(&action.sa_mask, other);
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    if (::sigaction(signals_[i], nullptr, &previous_[i]) != 0) {
      putBack();
      throw ConsoleSetupError("cannot read a signal's action");
    }
    if (previous_[i].sa_handler == SIG_IGN) continue;
    if (::sigaction(signals_[i], &action, nullptr) != 0) {
      putBack();
      throw ConsoleSetupError("cannot install a signal handler");
    }
    installed_[i] = true;
  }
}

EndSignals::~EndSignals() {
  putBack();
}

void EndSignals::putBack() {
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    if (installed_[i]) ::sigaction(signals_[i], &previous_[i], nullptr);
    installed_[i] = false;
  }
}

void EndSignals::keepTerminalMode(int fd, const termios& mode) {
  modeKept = 0;
  modeFd = fd;
  keptMode = mode;
  modeKept = 1;
}

void EndSignals::forgetTerminalMode() {
  modeKept = 0;
}

void EndSignals::keepDisplayReset(int fd) {
  resetKept = 0;
  resetFd = fd;
  resetKept = 1;
}

void EndSignals::forgetDisplayReset() {
  resetKept = 0;
}

}  // namespace tagsmith
