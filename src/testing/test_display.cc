#include "testing/test_display.h"

namespace tagsmith {

TestDisplay::TestDisplay(ConsoleOutput output) : output_(output), shown_(output) {}

void TestDisplay::show(const ConsoleState& state, const ScreenChanges& changes) {
  shown_ = state;
  written_.append(static_cast<std::size_t>(changes.bells), '\a');
  written_ += changes.stream;
}

std::string TestDisplay::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column)
    text.push_back(static_cast<char>(shown_.cell(row, column).byte));
  return text;
}

}  // namespace tagsmith
