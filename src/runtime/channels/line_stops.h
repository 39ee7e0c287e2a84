// LineStops: the lines a span copy (Channels::passLines) leaves to its
// caller, who knows what they mean.
//
// Such a line begins with the caller's `start`, a to z matched with their
// capitals, and the caller's test, given the line without its line end,
// picks it.  The copy compares a line's first bytes (up to eight of the
// start's) as it meets the line's end, a word at a time: a line that
// begins otherwise goes across without a call of the test.  In many lists
// every entry begins with the letter the upload's name does, so the first
// byte alone would ask the test of nearly every line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/base/ascii.h"
#include "runtime/base/function_ref.h"

namespace tagsmith {

class LineStops {
 public:
  // `start` is never empty.
  LineStops(std::string_view start, FunctionRef<bool(std::string_view line)> stopsAt)
      : compared_(std::min(start.size(), sizeof(std::uint64_t))), stopsAt_(stopsAt) {
    std::memcpy(&start_, start.data(), compared_);
    start_ = asciiUpperWord(start_);
    std::memset(&mask_, 0xFF, compared_);
  }

  // Whether the `length` bytes at `line` stop the copy.
  [[nodiscard]] bool stop(const char* line, std::size_t length) const {
    return startsLike(line, length) && picks(std::string_view(line, length));
  }
  // The two halves of stop(), for a copy that keeps the call to the
  // caller's test out of its loop: the compare made here, and the test.
  [[nodiscard]] bool startsLike(const char* line, std::size_t length) const {
    if (length < compared_) return false;
    std::uint64_t word = 0;
    if (length >= sizeof word) {
      std::memcpy(&word, line, sizeof word);
    } else {
      std::memcpy(&word, line, length);
    }
    return (asciiUpperWord(word) & mask_) == start_;
  }
  [[nodiscard]] bool picks(std::string_view line) const { return stopsAt_(line); }

 private:
  std::size_t compared_;
  std::uint64_t start_ = 0;
  std::uint64_t mask_ = 0;
  FunctionRef<bool(std::string_view line)> stopsAt_;
};

}  // namespace tagsmith
