// EndSignals: the signals from outside that a run must meet with the
// terminal in mind.
//
// - SIGTERM, SIGHUP and SIGINT give the terminal back (its previous mode,
//   the cursor shown, colours reset) and then end the program as they
//   would have without us.
// - SIGTSTP gives the terminal back the same way and stops the program;
//   SIGCONT takes the run's mode again, hides the cursor and has the screen
//   drawn anew at the display's next operation (a pause asks at once).
// - SIGPIPE and SIGXFSZ are ignored: a closed standard output only drops
//   the screen's output, and a write past the file-size limit fails like
//   one on a full disk, so neither stops the job half-way through a file.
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

  // The terminal on `fd` is in the run's mode `run`; `previous` is the mode
  // it is to be given back in.
  static void keepTerminalMode(int fd, const termios& previous, const termios& run);
  static void forgetTerminalMode();
  // The screen on `fd` is to get its colours reset and its cursor shown.
  static void keepDisplayReset(int fd);
  static void forgetDisplayReset();
  // True once after the program was continued: the screen is to be drawn
  // anew.
  [[nodiscard]] static bool takeContinued();

  // What a display writes to give the screen back, and to take it again.
  static constexpr char displayReset[] = "\x1b[0m\x1b[?25h";
  static constexpr char hideCursor[] = "\x1b[?25l";

 private:
  void putBack();

  static constexpr std::array<int, 7> signals_ = {SIGTERM, SIGHUP,  SIGINT, SIGTSTP,
                                                  SIGCONT, SIGPIPE, SIGXFSZ};
  std::array<struct sigaction, 7> previous_{};
  std::array<bool, 7> installed_{};
};

}  // namespace tagsmith
