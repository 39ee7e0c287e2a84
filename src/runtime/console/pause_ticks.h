// The time limit of a pause, in ticks of the old PC timer (18.2 a second).
//
// A pause of n seconds counts 18 x n + n/5 ticks (n/5 rounded), which is how
// the old run time turned seconds into timer ticks: 5 s are 91 ticks, 8 s
// 146, 10 s 182.  The ticks are counted from the pause's own start.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/console/clock.h"

namespace tagsmith {

inline constexpr std::int32_t longestTimedPause = 131071;

// The limit for a pause of `seconds`; none for 0, negative counts and counts
// past longestTimedPause, which only a key ends.
[[nodiscard]] std::optional<std::int64_t> pauseTicks(std::int32_t seconds);
// How long `ticks` ticks last, rounded up to a whole nanosecond.
[[nodiscard]] Clock::Duration tickDuration(std::int64_t ticks);

}  // namespace tagsmith
