// Display: where the console's screen becomes visible.
//
// The Console changes its ConsoleState and then hands the state and what the
// operation changed to its Display, once per operation.  TerminalDisplay
// draws the model on a terminal, RedirectedDisplay writes the byte stream
// of a redirected standard output, TestDisplay keeps what it was given for
// tests.  A display may keep its output back until flush: one write for
// many small operations.  The console flushes before it waits for anything
// and often enough that progress stays live.
#pragma once

#include <string_view>

#include "runtime/console/console_state.h"

namespace tagsmith {

class Display {
 public:
  virtual ~Display() = default;

  // True when standard output is the screen; fixed for the run.
  [[nodiscard]] virtual bool isScreen() const = 0;
  // True when standard output is a terminal, drawn on or written to in
  // plain lines; a sysop is there to answer the fatal report's key wait.
  [[nodiscard]] virtual bool isTerminal() const { return isScreen(); }
  // Brings what the user sees up to date with `state`.  Also called with no
  // changes while a pause waits, so a terminal can redraw after a resize.
  virtual void show(const ConsoleState& state, const ScreenChanges& changes) = 0;
  // The system's own output: the bytes as given, at the cursor where the
  // screen last left it, outside the console's rules.
  virtual void writeSystemText(std::string_view bytes) = 0;
  // Sends out everything kept back by show and writeSystemText.
  virtual void flush() = 0;
  // Sends out what is kept back, then gives back what the display took at
  // start: colours reset and the cursor shown where it stands.  Safe to
  // call more than once.
  virtual void restore() = 0;
};

}  // namespace tagsmith
