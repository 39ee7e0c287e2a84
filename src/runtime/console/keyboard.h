// Keyboard: the key presses the console watches for and the one key the
// fatal report's wait reads.
//
// A pause must end at the first key pressed while it lasts without taking
// that key: every key typed during the run stays in the type-ahead for the
// shell.  So the keyboard notices keys by the type-ahead growing, never by
// reading.  TerminalKeyboard is standard input (terminal, pipe or file);
// FakeKeyboard presses keys at chosen times on a FakeClock.
#pragma once

#include "runtime/console/clock.h"

namespace tagsmith {

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // True when standard input is a terminal; fixed for the run.
  [[nodiscard]] virtual bool isTerminal() const = 0;
  // Takes every key waiting now as old: only keys arriving later count.
  virtual void startWatch() = 0;
  // Waits at most `limit` (Duration::max() for no limit) for a key that
  // arrived after startWatch, without reading it.  It may come back false
  // before `limit` has passed (a signal, a resize); callers look at their
  // clock and call again.
  [[nodiscard]] virtual bool newKeyWithin(Clock::Duration limit) = 0;
  // Drops every key waiting in the type-ahead.
  virtual void discardTypeAhead() = 0;
  // Waits for one key and takes it, without echo.
  virtual void readKey() = 0;
  // Gives the keyboard's previous mode back.  Safe to call more than once.
  virtual void restore() = 0;
};

}  // namespace tagsmith
