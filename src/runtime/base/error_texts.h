// The message text of every ordinary error number.
#pragma once

#include <string_view>

namespace tagsmith {

// "Unprintable error" for a number that has no text of its own.
std::string_view errorText(int number);

}  // namespace tagsmith
