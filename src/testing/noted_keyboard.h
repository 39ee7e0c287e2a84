// NotedKeyboard: a FakeKeyboard that calls the test back at the two moments
// a run touches the keyboard on purpose: when a pause starts watching, and
// when the key wait of the program's end throws the type-ahead away.  A test
// looks at the screen or the disk as they stand then.
#pragma once

#include <functional>

#include "runtime/console/keyboard.h"
#include "testing/fake_keyboard.h"

namespace tagsmith {

class NotedKeyboard final : public Keyboard {
 public:
  explicit NotedKeyboard(FakeKeyboard& keys) : keys_(keys) {}

  std::function<void()> atPause;
  std::function<void()> atKeyWait;

  bool isTerminal() const override { return keys_.isTerminal(); }
  void startWatch() override {
    if (atPause) atPause();
    keys_.startWatch();
  }
  bool newKeyWithin(Clock::Duration limit) override { return keys_.newKeyWithin(limit); }
  void discardTypeAhead() override {
    if (atKeyWait) atKeyWait();
    keys_.discardTypeAhead();
  }
  void readKey() override { keys_.readKey(); }
  void restore() override { keys_.restore(); }

 private:
  FakeKeyboard& keys_;
};

}  // namespace tagsmith
