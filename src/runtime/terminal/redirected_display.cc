#include "runtime/terminal/redirected_display.h"

#include "runtime/terminal/write_all.h"

namespace tagsmith {

void RedirectedDisplay::show(const ConsoleState&, const ScreenChanges& changes) {
  if (!terminalGlyphs_) {
    kept_ += changes.stream;
    return;
  }
  for (const char c : changes.stream) {
    if (c == '\a' || c == '\t' || c == '\n' || c == '\r') {
      kept_ += c;
    } else {
      kept_ += cp437Glyph(static_cast<unsigned char>(c), *terminalGlyphs_);
    }
  }
}

void RedirectedDisplay::writeSystemText(std::string_view bytes) {
  kept_ += bytes;
}

void RedirectedDisplay::flush() {
  if (kept_.empty()) return;
  writeAll(fd_, kept_);
  kept_.clear();
}

}  // namespace tagsmith
