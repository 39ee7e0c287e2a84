#include "job/log/log_lines.h"

#include <string_view>

namespace tagsmith {
namespace {

const Text processedMark = "*";

}  // namespace

bool isMarked(const Text& line) {
  return leftPart(line, 1) == processedMark;
}

Text markedLine(const Text& line) {
  return isMarked(line) ? line : processedMark + line;
}

bool isBlank(const Text& line) {
  return line.bytes().find_first_not_of(" \t") == std::string_view::npos;
}

bool isNewUpload(const Text& line) {
  return !isMarked(line) && !isBlank(line);
}

}  // namespace tagsmith
