/*
 * Throws a RunError whose point is still 0, 0, moving the context into it.
 */
#include "runtime/base/run_error.h"

#include <utility>

namespace tagsmith {

void raiseError(ErrorNumber number, ErrorContext context) {
  throw RunError{number, {}, std::move(context)};
}

}  // namespace tagsmith
