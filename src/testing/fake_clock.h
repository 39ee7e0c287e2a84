// FakeClock: a Clock for tests that moves only when told (or when a sleep
// or a FakeKeyboard's wait asks it to).
#pragma once

#include "runtime/console/clock.h"

namespace tagsmith {

class FakeClock final : public Clock {
 public:
  Duration now() override { return now_; }
  void sleepFor(Duration duration) override { advance(duration); }

  void advance(Duration duration) { now_ += duration; }
  void advanceTo(Duration when);

 private:
  Duration now_{0};
};

}  // namespace tagsmith
