// The message text of every ordinary error number.
#pragma once

#include <string_view>

#include "runtime/base/run_error.h"

namespace tagsmith {

// "Unprintable error" for a number that has no text of its own.
std::string_view errorText(ErrorNumber number);

}  // namespace tagsmith
