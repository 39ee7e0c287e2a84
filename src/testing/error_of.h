// errorOf: the number of the RunError a call raised, for tests.
#pragma once

#include <functional>

#include "runtime/base/run_error.h"

namespace tagsmith {

// 0 when the call raised none.
inline int errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace tagsmith
