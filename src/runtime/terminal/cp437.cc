#include "runtime/terminal/cp437.h"

#include <array>
#include <string_view>

namespace tagsmith {
namespace {

// The glyphs the PC showed for the bytes ASCII does not print: the control
// codes (byte 0 as a blank), 127, and the upper half, row by row 32 bytes
// from 0x80.  Bytes 32 to 126 are ASCII's own.
constexpr std::u16string_view controlGlyphs = u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char16_t deleteGlyph = u'⌂';
constexpr std::u16string_view highGlyphs =
    u"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    u"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    u"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// Stand-ins for terminals without UTF-8, in the same order: accented
// letters lose their accents, lines and corners become - | + =, shades and
// blocks #.
constexpr std::string_view asciiControls = " @@****.#o#mfjj*><|!PS_|^v><L-^v";
constexpr char asciiDelete = '^';
constexpr std::string_view asciiHigh =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--24!<>###|+++++++|++++"
    "++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><||/~o..Vn2# ";

template <typename Glyph>
constexpr std::array<Glyph, 256> glyphsOf(std::basic_string_view<Glyph> controls, Glyph deleted,
                                          std::basic_string_view<Glyph> upper) {
  std::array<Glyph, 256> glyphs{};
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
    if (byte < 32) {
      glyphs[byte] = controls[byte];
    } else if (byte < 127) {
      glyphs[byte] = static_cast<Glyph>(byte);
    } else if (byte == 127) {
      glyphs[byte] = deleted;
    } else {
      glyphs[byte] = upper[byte - 128];
    }
  }
  return glyphs;
}

constexpr std::array<char16_t, 256> codePoints = glyphsOf(controlGlyphs, deleteGlyph, highGlyphs);
constexpr std::array<char, 256> asciiGlyphs = glyphsOf(asciiControls, asciiDelete, asciiHigh);

struct Utf8Glyph {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};

constexpr Utf8Glyph encode(char16_t point) {
  Utf8Glyph glyph;
  if (point < 0x80) {
    glyph.bytes[0] = static_cast<char>(point);
    glyph.size = 1;
  } else if (point < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (point >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
    glyph.size = 2;
  } else {
    glyph.bytes[0] = static_cast<char>(0xE0 | (point >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
    glyph.size = 3;
  }
  return glyph;
}

constexpr std::array<Utf8Glyph, 256> utf8Glyphs = [] {
  std::array<Utf8Glyph, 256> glyphs{};
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) glyphs[byte] = encode(codePoints[byte]);
  return glyphs;
}();

}  // namespace

std::string_view cp437Glyph(unsigned char byte, GlyphSet set) {
  if (set == GlyphSet::utf8) {
    const Utf8Glyph& glyph = utf8Glyphs[byte];
    return {glyph.bytes.data(), glyph.size};
  }
  return {&asciiGlyphs[byte], 1};
}

}  // namespace tagsmith
