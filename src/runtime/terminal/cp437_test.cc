#include "runtime/terminal/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace tagsmith {
namespace {

// Gives an empty string when there is no converter or the byte cannot be converted. iconv lowers
// outLeft by the bytes it writes, so a three-byte glyph leaves 5 of 8 and the result has length 3.
std::string systemConversion(unsigned char byte) {
  iconv_t convert = ::iconv_open("UTF-8", "IBM437");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  char in = static_cast<char>(byte);
  char out[8] = {};
  char* inPointer = &in;
  char* outPointer = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  const std::size_t done = ::iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
  ::iconv_close(convert);
  if (done == static_cast<std::size_t>(-1)) return {};
  return std::string(out, sizeof out - outLeft);
}

TEST(Cp437Test, UpperHalfMatchesTheSystemsCodePage) {
  if (systemConversion(0x80).empty()) GTEST_SKIP() << "no IBM437 converter on this host";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    EXPECT_EQ(cp437Glyph(static_cast<unsigned char>(byte), GlyphSet::utf8),
              systemConversion(static_cast<unsigned char>(byte)))
        << byte;
  }
}

TEST(Cp437Test, EveryUtf8GlyphIsOneCharacterOneColumnWide) {
  // Copied into a string because a later setlocale call may overwrite the text it returned. The
  // locale is process-wide, so it is put back for the tests that follow.
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string_view glyph = cp437Glyph(static_cast<unsigned char>(byte), GlyphSet::utf8);
    wchar_t wide = 0;
    std::mbstate_t state{};
    // mbrtowc returns the bytes used by one character, so equality with the size rules out a
    // second character or a cut-off one. For a NUL it returns 0, so byte 0 needs a visible-width
    // glyph such as the space.
    EXPECT_EQ(std::mbrtowc(&wide, glyph.data(), glyph.size(), &state), glyph.size()) << byte;
    EXPECT_EQ(::wcwidth(wide), 1) << byte;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(Cp437Test, GlyphsForTheControlCodesAreThePcOnes) {
  EXPECT_EQ(cp437Glyph(0, GlyphSet::utf8), " ");
  EXPECT_EQ(cp437Glyph(1, GlyphSet::utf8), "☺");
  EXPECT_EQ(cp437Glyph(7, GlyphSet::utf8), "•");
  EXPECT_EQ(cp437Glyph(27, GlyphSet::utf8), "←");
  EXPECT_EQ(cp437Glyph(31, GlyphSet::utf8), "▼");
  EXPECT_EQ(cp437Glyph(127, GlyphSet::utf8), "⌂");
  EXPECT_EQ(cp437Glyph('A', GlyphSet::utf8), "A");
}

TEST(Cp437Test, AsciiStandInsArePrintableSingleBytes) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::string_view glyph = cp437Glyph(static_cast<unsigned char>(byte), GlyphSet::ascii);
    ASSERT_EQ(glyph.size(), 1u) << byte;
    // The range ends before 0x7f because DEL is a control code.
    EXPECT_TRUE(glyph[0] >= 0x20 && glyph[0] < 0x7f) << byte;
    if (byte >= 0x20 && byte < 0x7f) {
      EXPECT_EQ(glyph[0], static_cast<char>(byte));
    }
  }
  EXPECT_EQ(cp437Glyph(0x82, GlyphSet::ascii), "e");
  EXPECT_EQ(cp437Glyph(0xC4, GlyphSet::ascii), "-");
  EXPECT_EQ(cp437Glyph(0xB3, GlyphSet::ascii), "|");
  EXPECT_EQ(cp437Glyph(0xDB, GlyphSet::ascii), "#");
}

}  // namespace
}  // namespace tagsmith
