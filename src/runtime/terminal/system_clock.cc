/*
 * Measures time on the steady clock, so setting the system's date cannot distort a measured
 * interval.
 */
#include "runtime/terminal/system_clock.h"

#include <thread>

namespace tagsmith {

Clock::Duration SystemClock::now() {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleepFor(Duration duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace tagsmith
