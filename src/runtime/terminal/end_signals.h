// EndSignals: when SIGTERM, SIGHUP or SIGINT comes from outside, the
// terminal is given back (its previous mode, the cursor shown, colours
// reset) and the signal then ends the program as it would have without us.
//
// The owners of the terminal's mode and of the screen say here what is to be
// given back; a handler can reach only such process-wide state, so these
// are static.  One EndSignals object installs the handlers for the run and
// puts the previous ones back when it goes.  A signal that was ignored when
// the program started (nohup) stays ignored.
#pragma once

#include <termios.h>

#include <array>
#include <csignal>

namespace tagsmith {

class EndSignals {
 public:
  EndSignals();  // throws ConsoleSetupError when a handler cannot be installed
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  static void keepTerminalMode(int fd, const termios& mode);
  static void forgetTerminalMode();
  // The screen on `fd` is to get its colours reset and its cursor shown.
  static void keepDisplayReset(int fd);
  static void forgetDisplayReset();

  // What a display writes to give the screen back.
  static constexpr char displayReset[] = "\x1b[0m\x1b[?25h";

 private:
  void putBack();

  static constexpr std::array<int, 3> signals_ = {SIGTERM, SIGHUP, SIGINT};
  std::array<struct sigaction, 3> previous_{};
  std::array<bool, 3> installed_{};
};

}  // namespace tagsmith
