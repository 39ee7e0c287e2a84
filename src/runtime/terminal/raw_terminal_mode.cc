/*
 * Saves the terminal's mode, switches to single unechoed keys and puts the saved mode back once,
 * with EndSignals holding a copy of both modes in between.
 */
#include "runtime/terminal/raw_terminal_mode.h"

#include "runtime/terminal/console_setup_error.h"
#include "runtime/terminal/end_signals.h"

namespace tagsmith {

RawTerminalMode::RawTerminalMode(int fd) : fd_(fd) {
  if (::tcgetattr(fd_, &saved_) != 0) throw ConsoleSetupError("cannot read the terminal's mode");
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Registered before the switch, so the terminal is never raw while EndSignals lacks the saved
  // mode.
  EndSignals::keepTerminalMode(fd_, saved_, raw);
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) {
    EndSignals::forgetTerminalMode();
    throw ConsoleSetupError("cannot set the terminal's mode");
  }
  active_ = true;
}

void RawTerminalMode::restore() {
  if (!active_) return;
  ::tcsetattr(fd_, TCSANOW, &saved_);
  EndSignals::forgetTerminalMode();
  active_ = false;
}

}  // namespace tagsmith
