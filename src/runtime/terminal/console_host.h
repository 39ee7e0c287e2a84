// ConsoleHost: the real Display, Keyboard and Clock of a run.
//
// The screen goes where the run asks: to standard output, to the
// controlling terminal (a dry run, whose standard output is its diff's),
// or nowhere (--batch).  It looks once at the descriptor drawn on: a
// terminal that can place its cursor gets a TerminalDisplay (UTF-8 glyphs
// when the locale's codeset is UTF-8, ASCII stand-ins otherwise), anything
// else, a plain terminal included, a RedirectedDisplay; with no screen, or
// no controlling terminal to draw on, it is an UnseenDisplay.  Standard
// input, whatever it is, becomes the TerminalKeyboard.  For the whole of its life the handlers of
// EndSignals give the terminal back on SIGTERM, SIGHUP, SIGINT and SIGTSTP
// and take it again on SIGCONT; when it goes, the keyboard mode,
// the colours and the cursor are given back in any case.
//
//   ConsoleHost host;
//   Console console(host.display(), host.keyboard(), host.clock());
//
// The constructor throws ConsoleSetupError when the terminal cannot be
// taken over; nothing is left changed then.
#pragma once

#include <memory>

#include "runtime/console/display.h"
#include "runtime/terminal/end_signals.h"
#include "runtime/terminal/system_clock.h"
#include "runtime/terminal/terminal_keyboard.h"

namespace tagsmith {

enum class ScreenPlace { standardOutput, terminal, none };

class ConsoleHost {
 public:
  explicit ConsoleHost(ScreenPlace place = ScreenPlace::standardOutput);
  ConsoleHost(const ConsoleHost&) = delete;
  ConsoleHost& operator=(const ConsoleHost&) = delete;

  Display& display() { return *display_; }
  Keyboard& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }

 private:
  EndSignals signals_;
  SystemClock clock_;
  // The controlling terminal, opened for the screen (-1 when not), closed
  // only once the display has given it back.
  struct OwnedDescriptor {
    int fd = -1;
    ~OwnedDescriptor();
  } terminal_;
  std::unique_ptr<Display> display_;
  TerminalKeyboard keyboard_;
};

}  // namespace tagsmith
