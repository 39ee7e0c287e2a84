// RedirectedDisplay: standard output is a file, a pipe or a terminal that
// cannot place its cursor, not the screen.
//
// Printing then writes the model's byte stream as it is (the console's
// rules already left out NUL and turned line ends into CR LF); colours,
// cursor, clearing and the window write nothing.
#pragma once

#include <string>

#include "runtime/console/display.h"

namespace tagsmith {

class RedirectedDisplay final : public Display {
 public:
  // `terminal`: standard output is a terminal written to in plain lines.
  RedirectedDisplay(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}
  ~RedirectedDisplay() override { flush(); }
  RedirectedDisplay(const RedirectedDisplay&) = delete;
  RedirectedDisplay& operator=(const RedirectedDisplay&) = delete;

  bool isScreen() const override { return false; }
  bool isTerminal() const override { return terminal_; }
  void show(const ConsoleState& state, const ScreenChanges& changes) override;
  void writeSystemText(std::string_view bytes) override;
  void flush() override;
  // A redirected output takes nothing from the system, so nothing is given
  // back but what is kept.
  void restore() override { flush(); }

 private:
  int fd_;
  bool terminal_;
  std::string kept_;
};

}  // namespace tagsmith
