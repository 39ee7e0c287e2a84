/*
 * Moves the test clock forward to a set time; staying put is allowed.
 */
#include "testing/fake_clock.h"

#include <stdexcept>

namespace tagsmith {

void FakeClock::advanceTo(Duration when) {
  if (when < now_) throw std::logic_error("a monotonic clock cannot go back");
  now_ = when;
}

}  // namespace tagsmith
