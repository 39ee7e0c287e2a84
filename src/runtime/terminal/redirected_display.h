// RedirectedDisplay: standard output is a file, a pipe or a terminal that
// cannot place its cursor, not the screen.
//
// Printing then writes the model's byte stream as it is (the console's
// rules already left out NUL and turned line ends into CR LF); colours,
// cursor, clearing and the window write nothing.  On a terminal the
// bytes are drawn as the PC's glyphs instead, as the screen draws them,
// but for the line ends, tabs and beeps that the stream is made of: an
// uploader name holding ESC or a CSI cannot steer that terminal either.
#pragma once

#include <optional>
#include <string>

#include "runtime/console/display.h"
#include "runtime/terminal/cp437.h"

namespace tagsmith {

class RedirectedDisplay final : public Display {
 public:
  // `terminalGlyphs`: standard output is a terminal written to in plain
  // lines, which shows these glyphs.
  RedirectedDisplay(int fd, std::optional<GlyphSet> terminalGlyphs)
      : fd_(fd), terminalGlyphs_(terminalGlyphs) {}
  ~RedirectedDisplay() override { flush(); }
  RedirectedDisplay(const RedirectedDisplay&) = delete;
  RedirectedDisplay& operator=(const RedirectedDisplay&) = delete;

  bool isScreen() const override { return false; }
  bool isTerminal() const override { return terminalGlyphs_.has_value(); }
  void show(const ConsoleState& state, const ScreenChanges& changes) override;
  void writeSystemText(std::string_view bytes) override;
  void flush() override;
  // A redirected output takes nothing from the system, so nothing is given
  // back but what is kept.
  void restore() override { flush(); }

 private:
  int fd_;
  std::optional<GlyphSet> terminalGlyphs_;
  std::string kept_;
};

}  // namespace tagsmith
