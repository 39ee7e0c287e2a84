// The lines of a file list that the copy leaves to the job, one by one:
// those that begin with the upload's file name, the letters a to z matched
// with their capitals, since DOS names have no case.  Only among these can
// the upload's entry be; whether a line is it (FOO.ZIP2 only begins like
// FOO.ZIP) namesFile says.
#pragma once

#include <string_view>

#include "runtime/base/ascii.h"
#include "runtime/channels/line_stops.h"

namespace tagsmith {

class EntryStart {
 public:
  // Never empty: the log line's parse refuses a path that ends in its
  // separator.  The name must outlive this.
  explicit EntryStart(std::string_view fileName) : name_(fileName) {}

  bool operator()(std::string_view line) const { return startsWithIgnoringAsciiCase(line, name_); }

  // For the span copy; the stops call this, which must outlive them.
  [[nodiscard]] LineStops stops() const { return {name_, *this}; }

 private:
  std::string_view name_;
};

}  // namespace tagsmith
