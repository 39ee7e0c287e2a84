// RawTerminalMode: the keyboard mode of the run on a terminal, held for the
// object's lifetime.
//
// Non-canonical with no echo, so a key is in the input queue the moment it
// is pressed and nothing appears on the screen; no signal keys and no flow
// control, so Control-C, Control-Z, Control-\ and Control-S are ordinary
// keys that end a pause and stay queued, as on the PC where the program
// switched break checking off.  The previous mode comes back with TCSANOW:
// a flush would throw away the type-ahead meant for the shell.
#pragma once

#include <termios.h>

namespace tagsmith {

class RawTerminalMode {
 public:
  explicit RawTerminalMode(int fd);  // throws ConsoleSetupError
  ~RawTerminalMode() { restore(); }
  RawTerminalMode(const RawTerminalMode&) = delete;
  RawTerminalMode& operator=(const RawTerminalMode&) = delete;

  // Safe to call more than once.
  void restore();

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace tagsmith
