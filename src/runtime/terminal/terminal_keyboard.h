// TerminalKeyboard: standard input as the console's keyboard.
//
// A key is noticed by the input queue's byte count growing (FIONREAD),
// never by reading, so every key typed during the run is still there for
// the shell afterwards.  On a terminal the run's keyboard mode is held by a
// RawTerminalMode.  A pipe or a file works the same way: a byte arriving
// after the watch began counts as a key, bytes already there and the end of
// the input do not, and an input that can tell nothing (closed, /dev/null)
// lets every pause run its full time.
#pragma once

#include <optional>

#include "runtime/console/keyboard.h"
#include "runtime/terminal/raw_terminal_mode.h"

namespace tagsmith {

class TerminalKeyboard final : public Keyboard {
 public:
  explicit TerminalKeyboard(int fd);  // throws ConsoleSetupError

  bool isTerminal() const override { return terminal_; }
  void startWatch() override;
  bool newKeyWithin(Clock::Duration limit) override;
  void discardTypeAhead() override;
  void readKey() override;
  void restore() override;

 private:
  // Bytes waiting in the input, or none when the input cannot tell.
  std::optional<int> queued() const;
  // Sleeps until the input may have changed, for at most `limit`; false
  // when a signal (a resize) cut the sleep short.
  bool waitForChange(Clock::Duration limit, bool queueEmpty);

  int fd_;
  bool terminal_;
  std::optional<RawTerminalMode> mode_;
  int watchMark_ = 0;
  // poll can wait for new input: a terminal, pipe or socket that has not
  // hung up.  A regular file is always "ready", so it is looked at in steps.
  bool canWaitForInput_;
};

}  // namespace tagsmith
