#include "runtime/base/notices.h"

namespace tagsmith {
namespace {

// Paths and log text come from the board: a control byte among them must
// not reach the sysop's terminal as one.
void appendEscaped(std::string& line, std::string_view bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 15];
    } else {
      line += c;
    }
  }
}

}  // namespace

void Notices::add(std::string_view subject, std::string_view what) {
  std::string line = "tagsmith: ";
  appendEscaped(line, subject);
  line += ": ";
  appendEscaped(line, what);
  lines_.push_back(std::move(line));
}

std::string Notices::text() const {
  std::string joined;
  for (const auto& line : lines_) joined += line + "\n";
  return joined;
}

}  // namespace tagsmith
