// UnattendedKeyboard: the keyboard of a run nobody watches (--batch).
//
// After-upload hooks, cron and services cannot press a key: every pause
// ends as soon as it begins, and there is no key wait after a fatal report,
// whatever standard input is.  The keyboard underneath keeps its mode for
// the run, so a terminal behaves as in any other run; it is only never
// waited on.
#pragma once

#include "runtime/console/keyboard.h"

namespace tagsmith {

class UnattendedKeyboard final : public Keyboard {
 public:
  explicit UnattendedKeyboard(Keyboard& keyboard) : keyboard_(keyboard) {}

  bool isTerminal() const override { return false; }
  void startWatch() override {}
  bool newKeyWithin(Clock::Duration) override { return true; }
  void discardTypeAhead() override {}
  void readKey() override {}
  void restore() override { keyboard_.restore(); }

 private:
  Keyboard& keyboard_;
};

}  // namespace tagsmith
