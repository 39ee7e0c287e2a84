#include "runtime/console/pause_ticks.h"

namespace tagsmith {

std::optional<std::int64_t> pauseTicks(std::int32_t seconds) {
  if (seconds < 1 || seconds > longestTimedPause) return std::nullopt;
  // n/5 never ends in a half, so rounding to nearest is (n + 2) / 5.
  return std::int64_t{18} * seconds + (seconds + 2) / 5;
}

// A tick is 10/182 of a second; integer arithmetic keeps 91 ticks at exactly
// five seconds.
Clock::Duration tickDuration(std::int64_t ticks) {
  constexpr std::int64_t nanosPerTenSeconds = 10'000'000'000;
  return Clock::Duration{(ticks * nanosPerTenSeconds + 181) / 182};
}

}  // namespace tagsmith
