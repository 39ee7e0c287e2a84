// The lines of an upload log as the board writes them, and as a run
// leaves them once it has tagged their file.
#pragma once

#include <string>

namespace tagsmith::testing {

// An upload of 10 bytes on Dec-21-26 at 10:00, by `who`, to `path`.
inline std::string uploadLine(const std::string& who, const std::string& path) {
  return who + " UL " + path + " (10b), Dec-21-26 10:00:00";
}

// Built step by step: g++ 12 warns wrongly about "*" + a string.
inline std::string marked(const std::string& line) {
  std::string out = "*";
  out += line;
  return out;
}

}  // namespace tagsmith::testing
