// A patterned screen for the tests of ConsoleState: every row holds its own
// letter (row 1 'A' ... row 25 'Y'), so a row that moved or was overwritten
// shows.
#pragma once

#include <string>
#include <string_view>

#include "runtime/console/console_state.h"
#include "testing/screen_rows.h"

namespace tagsmith::screen_fixture {

inline ConsoleState patterned() {
  ConsoleState state(ConsoleOutput::screen);
  state.resetTextWindow();
  for (int row = 1; row <= screenRows; ++row) {
    state.moveCursor(row, 1);
    state.print(std::string(screenColumns, static_cast<char>('A' + row - 1)), false);
  }
  state.setTextWindow(1, 24);
  static_cast<void>(state.takeChanges());
  return state;
}

inline std::string letters(int row) {
  return std::string(screenColumns, static_cast<char>('A' + row - 1));
}

// `row` with `text` written over it from `column` on.
inline std::string with(std::string row, int column, std::string_view text) {
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

struct Position {
  int row;
  int column;
};

}  // namespace tagsmith::screen_fixture
