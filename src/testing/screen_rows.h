// The text of a screen's rows, as the tests compare them.
#pragma once

#include <string>

#include "runtime/console/console_state.h"

namespace tagsmith {

// The 80 bytes of a row (1 to 25) of a screen.
inline std::string rowOf(const ConsoleState& screen, int row) {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column) {
    text.push_back(static_cast<char>(screen.cell(row, column).byte));
  }
  return text;
}

}  // namespace tagsmith
