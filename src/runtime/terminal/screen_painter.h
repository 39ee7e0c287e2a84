// ScreenPainter: turns changes of the console model into ANSI/VT output.
//
// It remembers what the terminal shows of the model (a shadow of the cells,
// the SGR colours in force, where the terminal's cursor stands) and writes
// only what differs: a dot costs one byte, a scroll of the text window is a
// scroll of the terminal's region plus the new bottom row.  The model lives
// in the terminal's top-left 80x25 corner; on a smaller terminal whatever
// falls outside is left out, and on a larger one a clear of the screen
// clears the whole terminal.  It produces bytes and never writes them
// itself, so it is tested and measured without a terminal.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "runtime/console/console_state.h"
#include "runtime/terminal/cp437.h"

namespace tagsmith {

class ScreenPainter {
 public:
  ScreenPainter(GlyphSet glyphs, int terminalRows, int terminalColumns);

  // Appends to `out` what brings the terminal from what it shows now to
  // `state`, then the bells, then the cursor at the model's cursor.
  void paint(const ConsoleState& state, const ScreenChanges& changes, std::string& out);
  // The terminal has a new size: the next paint clears it and draws every
  // cell the program has written.
  void resize(int terminalRows, int terminalColumns);
  // Output outside the painter moved the cursor and may have set colours.
  void forgetCursorAndColours();

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };
  struct Pen {
    ColourNumber foreground{0};
    ColourNumber background{0};
    bool blink = false;
    bool operator==(const Pen&) const = default;
  };

  void scrollShown(const ScreenChanges::Scroll& scroll, std::string& out);
  void paintRow(const ConsoleState& state, int row, std::string& out);
  void bridgeGap(const ConsoleState& state, int row, int column, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void usePen(const Pen& pen, std::string& out);
  int visibleRows() const;
  int visibleColumns() const;

  GlyphSet glyphs_;
  int terminalRows_;
  int terminalColumns_;
  bool redrawAll_ = false;
  std::array<std::array<Shown, screenColumns>, screenRows> shown_{};
  std::optional<Pen> pen_;
  // Where the terminal's cursor stands; unknown after the last column was
  // written (the terminal is then waiting to wrap) and after a region reset.
  std::optional<std::pair<int, int>> cursor_;
};

}  // namespace tagsmith
