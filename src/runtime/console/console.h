// Console: the program's one text screen, 25 rows by 80 columns.
//
// The job prints progress lines in chosen colours, confines scrolling to a
// text window under its banner, places the cursor for one centred message,
// clears, sounds the bell and pauses for a number of seconds that any key
// cuts short.  The rules (where a line end leaves the cursor, what a line of
// exactly 80 characters does, what scrolls) live in ConsoleState; how the
// screen reaches a terminal, or standard output when that is redirected, is
// the Display's business.  Out-of-range arguments raise error 5 and change
// nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/base/text.h"
#include "runtime/console/clock.h"
#include "runtime/console/console_state.h"
#include "runtime/console/display.h"
#include "runtime/console/keyboard.h"

namespace tagsmith {

class Console {
 public:
  Console(Display& display, Keyboard& keyboard, Clock& clock);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void setForeground(ColourNumber colour);
  void printText(const Text& text);
  void printLine(const Text& text);
  void moveCursor(int row, int column);
  void clearScreen();
  void setTextWindow(int top, int bottom);
  void resetTextWindow();
  void beep();
  void pauseSeconds(std::int32_t count);

  const ConsoleState& state() const;

  // The system's own console output, used by the fatal report: the bytes go
  // out at the cursor as they are, ignoring the text window and setting no
  // colour.
  void writeSystemText(std::string_view bytes);
  // True when standard input and standard output are both terminals (a
  // plain one included), as found at start; only then does the end of the
  // program wait for a key.
  bool keyWaitPossible() const;
  // The key wait: a short delay, the type-ahead discarded, then one key
  // read without echo.
  void waitForFreshKey();
  // Gives the terminal back: colours reset, cursor shown where it stands,
  // the keyboard's previous mode restored.
  void restore();
  // Sends out the screen output the display keeps back.  The console does
  // so itself before a pause or the key wait, after the system's text, and
  // at the first operation once `gathering` has passed since the last
  // flush; the program calls it before anything else that may keep it
  // waiting (a sync, a rename).
  void flush();

  // Output is gathered at most this long while operations come in.
  static constexpr Clock::Duration gathering = std::chrono::milliseconds(50);

 private:
  void show();

  Display& display_;
  Keyboard& keyboard_;
  Clock& clock_;
  ConsoleState state_;
  bool keyWaitPossible_;
  Clock::Duration lastFlush_;
};

}  // namespace tagsmith
