#include "runtime/base/notices.h"

#include <algorithm>

namespace tagsmith {
namespace {

void appendHex(std::string& out, unsigned char byte) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[byte >> 4];
  out += hex[byte & 15];
}

// The length of the well-formed UTF-8 character of a printable code point
// at the start of `bytes`, or 0: a control byte, a C1 control (a terminal
// may act on one too), a stray or missing continuation byte, an overlong
// form, a surrogate or a code point past U+10FFFF.
std::size_t printableCharacter(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x20 || lead == 0x7f) return 0;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xc0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3f);
  }
  const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < shortest[length] || code > 0x10ffff) return 0;
  if (code >= 0xd800 && code <= 0xdfff) return 0;
  if (code <= 0x9f) return 0;
  return length;
}

}  // namespace

std::string escapedForTerminal(std::string_view bytes) {
  std::string out;
  while (!bytes.empty()) {
    const std::size_t length = printableCharacter(bytes);
    if (length == 0) {
      appendHex(out, static_cast<unsigned char>(bytes[0]));
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return out;
}

void Notices::add(std::string_view subject, std::string_view what) {
  lines_.push_back("tagsmith: " + escapedForTerminal(subject) + ": " + escapedForTerminal(what));
}

void Notices::addOnce(std::string_view subject, std::string_view what) {
  const std::string line =
      "tagsmith: " + escapedForTerminal(subject) + ": " + escapedForTerminal(what);
  if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(line);
}

std::string Notices::text() const {
  std::string joined;
  for (const auto& line : lines_) joined += line + "\n";
  return joined;
}

}  // namespace tagsmith
