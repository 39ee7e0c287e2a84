/*
 * Replaces the copied state whole, and puts the bells of one show before that show's stream bytes.
 */
#include "testing/test_display.h"

namespace tagsmith {

TestDisplay::TestDisplay(ConsoleOutput output) : output_(output), shown_(output) {}

void TestDisplay::show(const ConsoleState& state, const ScreenChanges& changes) {
  shown_ = state;
  written_.append(static_cast<std::size_t>(changes.bells), '\a');
  written_ += changes.stream;
}

}  // namespace tagsmith
