// SystemClock: the host's monotonic clock.
#pragma once

#include "runtime/console/clock.h"

namespace tagsmith {

class SystemClock final : public Clock {
 public:
  Duration now() override;
  void sleepFor(Duration duration) override;
};

}  // namespace tagsmith
