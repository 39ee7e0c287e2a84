// FakeKeyboard: a Keyboard for tests, pressing keys at chosen times of a
// FakeClock.
//
// Keys already waiting are given with typeAhead, keys still to come with
// pressAt (a time on the clock).  Waiting moves the clock: a wait that a key
// ends stops the clock at that key's time, any other wait lets the whole
// limit pass.  A wait or read that no key could ever end is a fault of the
// test and throws std::logic_error instead of hanging.
#pragma once

#include <vector>

#include "runtime/console/keyboard.h"
#include "testing/fake_clock.h"

namespace tagsmith {

class FakeKeyboard final : public Keyboard {
 public:
  explicit FakeKeyboard(FakeClock& clock, bool terminal = true);

  void typeAhead(int keys);
  void pressAt(Clock::Duration when);

  // Keys in the type-ahead now, keys thrown away, keys taken by readKey.
  int waiting();
  int discarded() const { return discarded_; }
  int keysRead() const { return keysRead_; }
  int restores() const { return restores_; }

  bool isTerminal() const override { return terminal_; }
  void startWatch() override;
  bool newKeyWithin(Clock::Duration limit) override;
  void discardTypeAhead() override;
  void readKey() override;
  void restore() override { ++restores_; }

 private:
  void collectArrived();

  FakeClock& clock_;
  bool terminal_;
  std::vector<Clock::Duration> coming_;  // sorted, earliest first
  int waiting_ = 0;
  int watchMark_ = 0;
  int discarded_ = 0;
  int keysRead_ = 0;
  int restores_ = 0;
};

}  // namespace tagsmith
