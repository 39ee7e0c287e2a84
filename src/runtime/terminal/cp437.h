// The glyphs of the old PC character set (code page 437) for a terminal.
//
// Every byte of a text is drawn as the glyph the PC showed for it, control
// codes and all: as UTF-8 where the terminal's locale speaks it, otherwise
// as a printable ASCII stand-in.  Either way no byte of a text reaches the
// terminal raw, so an uploader name holding ESC or a CSI cannot steer it.
#pragma once

#include <string_view>

namespace tagsmith {

enum class GlyphSet { utf8, ascii };

// The glyph for `byte`: one character, one column wide.
[[nodiscard]] std::string_view cp437Glyph(unsigned char byte, GlyphSet set);

}  // namespace tagsmith
