// ASCII case folding, as DOS folded names and keywords: only a-z and A-Z
// change case.  Bytes past 127 are a code page's letters, which DOS left as
// they were and so does this, whatever locale the program runs in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace tagsmith {

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);

// Eight bytes at once with a to z made capitals: the bytes whose low seven
// bits lie from 'a' to 'z' and whose top bit is clear lose the 0x20 bit.
// No sum carries from one byte into the next.
constexpr std::uint64_t asciiUpperWord(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const std::uint64_t low = word & (0x7F * ones);
  const std::uint64_t fromA = low + (0x80 - 'a') * ones;
  const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * ones;
  const std::uint64_t small = fromA & ~pastZ & ~word & (0x80 * ones);
  return word ^ (small >> 2);
}

// Inline, and eight bytes at a time: the file-list copy asks it of every
// line that begins like the upload's name, which in many lists is nearly
// every entry.  A prefix of eight bytes or more ends with the word of its
// last eight, which may overlap the one before.
constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  const std::size_t size = prefix.size();
  if (!std::is_constant_evaluated() && size >= sizeof(std::uint64_t)) {
    const auto sameWord = [&](std::size_t at) {
      std::uint64_t a = 0;
      std::uint64_t b = 0;
      std::memcpy(&a, text.data() + at, sizeof a);
      std::memcpy(&b, prefix.data() + at, sizeof b);
      return asciiUpperWord(a) == asciiUpperWord(b);
    };
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
      if (!sameWord(at)) return false;
    }
    return sameWord(size - sizeof(std::uint64_t));
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (asciiUpper(text[i]) != asciiUpper(prefix[i])) return false;
  }
  return true;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && startsWithIgnoringAsciiCase(a, b);
}

}  // namespace tagsmith
