// UnseenDisplay: the display of a run nobody watches (--batch), or of a
// dry run with no terminal to draw on.
//
// Nothing of the screen is written anywhere: standard output is left to
// what the run writes there in its place (event lines, or the dry run's
// diff).  It is no terminal, so a fatal report waits for no key.
#pragma once

#include "runtime/console/display.h"

namespace tagsmith {

class UnseenDisplay final : public Display {
 public:
  bool isScreen() const override { return false; }
  bool isTerminal() const override { return false; }
  void show(const ConsoleState&, const ScreenChanges&) override {}
  void writeSystemText(std::string_view) override {}
  void flush() override {}
  void restore() override {}
};

}  // namespace tagsmith
