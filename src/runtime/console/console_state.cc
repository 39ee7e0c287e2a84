#include "runtime/console/console_state.h"

#include <utility>

#include "runtime/base/run_error.h"

namespace tagsmith {

// The cursor starts at the top left: where a terminal's cursor stands could
// only be asked by a reply through standard input, which would mix with the
// keys the operator types.  The first thing the job does is clear anyway.
ConsoleState::ConsoleState(ConsoleOutput output) : output_(output) {}

void ConsoleState::setForeground(ColourNumber colour) {
  if (!colour.onScreen()) raiseError(ErrorNumber::illegalFunctionCall);
  foreground_ = colour;
}

void ConsoleState::moveCursor(int row, int column) {
  const bool rowAllowed = (row >= top_ && row <= bottom_) || row == screenRows;
  if (!rowAllowed || column < 1 || column > screenColumns)
    raiseError(ErrorNumber::illegalFunctionCall);
  row_ = row;
  column_ = column;
}

// Redirected, the window has no meaning for a byte stream; the arguments are
// still checked, so a bad call fails the same way wherever the output goes.
void ConsoleState::setTextWindow(int top, int bottom) {
  if (top < 1 || top > bottom || bottom > screenRows) raiseError(ErrorNumber::illegalFunctionCall);
  if (output_ == ConsoleOutput::redirected) return;
  top_ = top;
  bottom_ = bottom;
  row_ = top;
  column_ = 1;
}

void ConsoleState::resetTextWindow() {
  if (output_ == ConsoleOutput::redirected) return;
  top_ = 1;
  bottom_ = screenRows;
  row_ = 1;
  column_ = 1;
}

// The bottom line is blanked too, whatever the window: the old run time did
// so, and the job's closing screen relies on a clean row 25.
void ConsoleState::clearScreen() {
  for (int row = top_; row <= bottom_; ++row) blankRow(row);
  blankRow(screenRows);
  row_ = top_;
  column_ = 1;
  changes_.cleared = true;
}

void ConsoleState::beep() {
  if (output_ == ConsoleOutput::redirected) {
    changes_.stream.push_back('\a');
  } else {
    ++changes_.bells;
  }
}

ScreenChanges ConsoleState::takeChanges() {
  return std::exchange(changes_, ScreenChanges{});
}

void ConsoleState::scrollWindow() {
  for (int row = top_; row < bottom_; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      cells_[row - 1][column] = cells_[row][column];
    }
    changes_.rows.set(static_cast<std::size_t>(row - 1));
  }
  blankRow(bottom_);
  auto& scrolls = changes_.scrolls;
  if (!scrolls.empty() && scrolls.back().top == top_ && scrolls.back().bottom == bottom_) {
    ++scrolls.back().count;
  } else {
    scrolls.push_back({top_, bottom_, 1});
  }
}

Cell ConsoleState::inCurrentColours(unsigned char byte) const {
  return Cell{byte, foreground_.steady(), background_.steady(), foreground_.blinks(), false};
}

void ConsoleState::blankRow(int row) {
  const Cell blank = inCurrentColours(' ');
  for (Cell& cell : cells_[row - 1]) cell = blank;
  changes_.rows.set(static_cast<std::size_t>(row - 1));
}

}  // namespace tagsmith
