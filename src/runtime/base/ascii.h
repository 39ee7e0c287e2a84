// ASCII case folding, as DOS folded names and keywords: only a-z and A-Z
// change case.  Bytes past 127 are a code page's letters, which DOS left as
// they were and so does this, whatever locale the program runs in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tagsmith {

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);

// Inline: the file-list copy asks it of every line that may be the entry.
constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (asciiUpper(text[i]) != asciiUpper(prefix[i])) return false;
  }
  return true;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && startsWithIgnoringAsciiCase(a, b);
}

}  // namespace tagsmith
