#include "runtime/base/ascii.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tagsmith {
namespace {

// The bytes next to the letters ('@', '[', '`', '{') and a code page's
// letters (0x81 is u with diaeresis in 437, 0xE9 e acute in Latin-1) keep
// their case.
TEST(AsciiTest, FoldsOnlyTheAsciiLetters) {
  const std::string every = "@AZ[`az{\x81\xE9\x9A 09";
  EXPECT_EQ(asciiUpper(every), "@AZ[`AZ{\x81\xE9\x9A 09");
  EXPECT_EQ(asciiLower(every), "@az[`az{\x81\xE9\x9A 09");
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    EXPECT_EQ(asciiUpper(c) != c || asciiLower(c) != c, letter) << byte;
    EXPECT_EQ(asciiLower(asciiUpper(c)), asciiLower(c)) << byte;
  }
}

// A locale whose letters go past ASCII must change nothing.
TEST(AsciiTest, FoldsTheSameInAnyLocale) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(asciiUpper("files.bbs \xE9"), "FILES.BBS \xE9");
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(AsciiTest, ComparesIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool equal, starts;
  };
  const Case cases[] = {
      {"FILES.BBS", "files.bbs", true, true},
      {"Files.Bbs", "fILES.bBS", true, true},
      {"files.bbs", "files", false, true},
      {"files", "files.bbs", false, false},
      {"[", "{", false, false},  // '[' is 'Z' + 1, '{' is 'z' + 1
      {"@", "`", false, false},
      {"\xE9", "\xC9", false, false},
      {"", "", true, true},
      {"x", "", false, true},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(equalsIgnoringAsciiCase(each.a, each.b), each.equal) << each.a << " " << each.b;
    EXPECT_EQ(startsWithIgnoringAsciiCase(each.a, each.b), each.starts) << each.a << " " << each.b;
  }
}

// Prefixes of eight bytes and more are compared a word at a time: every
// pair of bytes, at a place in the first word, in the last and in a word
// that overlaps it, must compare as the bytes do one by one.
TEST(AsciiTest, ComparesLongPrefixesByteForByteInEveryPlace) {
  for (const std::size_t size : {8, 13, 16, 17}) {
    for (const std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
      for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
          std::string text(size + 1, 'q');
          std::string prefix(size, 'Q');
          text[at] = static_cast<char>(x);
          prefix[at] = static_cast<char>(y);
          const bool same = asciiUpper(static_cast<char>(x)) == asciiUpper(static_cast<char>(y));
          ASSERT_EQ(startsWithIgnoringAsciiCase(text, prefix), same)
              << size << " " << at << " " << x << " " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tagsmith
