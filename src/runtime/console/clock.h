// Clock: monotonic time for the pauses and the key wait's short delay.
//
// Only differences of now() mean anything; the time of day never enters, so
// a pause that spans midnight (or a change of the system clock) lasts what
// it should.  SystemClock is the real one, FakeClock moves only when told.
#pragma once

#include <chrono>

namespace tagsmith {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~Clock() = default;
  [[nodiscard]] virtual Duration now() = 0;
  virtual void sleepFor(Duration duration) = 0;
};

}  // namespace tagsmith
