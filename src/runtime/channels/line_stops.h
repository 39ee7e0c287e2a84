// LineStops: the lines a span copy (Channels::passLines) leaves to its
// caller, who knows what they mean.
//
// Such a line begins with one of two bytes, and the caller's test, given
// the line without its line end, picks it.  The copy looks at a line's
// first byte as it meets the line's end: a line that begins with neither
// goes across without a call of the test.
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/base/function_ref.h"

namespace tagsmith {

struct LineStops {
  // The bytes a stopping line begins with (the same one twice when there
  // is one).
  char first;
  char alsoFirst;
  FunctionRef<bool(std::string_view line)> stopsAt;

  // Whether the `length` bytes at `line` stop the copy.
  [[nodiscard]] bool stop(const char* line, std::size_t length) const {
    return length > 0 && (*line == first || *line == alsoFirst) &&
           stopsAt(std::string_view(line, length));
  }
};

}  // namespace tagsmith
