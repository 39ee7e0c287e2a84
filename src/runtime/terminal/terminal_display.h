// TerminalDisplay: the console drawn on the terminal that is standard output.
//
// The model fills the terminal's top-left 80x25 corner, drawn by a
// ScreenPainter, holding only what changed and kept until flush.  The
// cursor is hidden from construction until restore; a resize (SIGWINCH) is
// noticed at the next operation or while a pause waits, and the screen is
// then drawn anew at the new size.
#pragma once

#include <csignal>
#include <string>

#include "runtime/console/display.h"
#include "runtime/terminal/screen_painter.h"

namespace tagsmith {

class TerminalDisplay final : public Display {
 public:
  // Throws ConsoleSetupError when the resize signal cannot be watched.
  TerminalDisplay(int fd, GlyphSet glyphs);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  bool isScreen() const override { return true; }
  void show(const ConsoleState& state, const ScreenChanges& changes) override;
  void writeSystemText(std::string_view bytes) override;
  void flush() override;
  void restore() override;

 private:
  int fd_;
  ScreenPainter painter_;
  struct sigaction previousResize_ {};
  bool restored_ = false;
  // Painted and not yet written.
  std::string out_;
};

}  // namespace tagsmith
