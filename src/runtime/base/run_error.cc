#include "runtime/base/run_error.h"

namespace tagsmith {

void raiseError(int number) {
  throw RunError{static_cast<std::uint16_t>(number), {}};
}

}  // namespace tagsmith
