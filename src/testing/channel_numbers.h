// The channels a test opens where any number would do.
#pragma once

#include "runtime/channels/channel_number.h"

namespace tagsmith {

inline constexpr ChannelNumber channel1{1};
inline constexpr ChannelNumber channel2{2};
inline constexpr ChannelNumber channel3{3};

}  // namespace tagsmith
