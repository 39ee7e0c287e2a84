// errorOf: the number of the RunError a call raised, for tests.
#pragma once

#include <functional>
#include <optional>

#include "runtime/base/run_error.h"

namespace tagsmith {

// None when the call raised nothing.
inline std::optional<ErrorNumber> errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return error.number;
  }
  return std::nullopt;
}

}  // namespace tagsmith
