// Writing a whole buffer to a descriptor, across short writes and signals.
#pragma once

#include <string_view>

namespace tagsmith {

// Output to the screen or to redirected standard output has no failure the
// program could report: a write that the host refuses (a terminal that is
// gone, a full disk) is dropped.
void writeAll(int fd, std::string_view bytes);

// The same for output that is the run's result (the dry run's diff): 0
// when every byte was written, else the errno of the write that failed.
[[nodiscard]] int writeWhole(int fd, std::string_view bytes);

}  // namespace tagsmith
