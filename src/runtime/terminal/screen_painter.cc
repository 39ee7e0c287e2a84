#include "runtime/terminal/screen_painter.h"

#include <algorithm>

namespace tagsmith {
namespace {

// The PC numbers its colours blue = 1, red = 4; ANSI has red = 1, blue = 4.
constexpr std::array<int, 8> ansiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

void appendCsi(std::string& out, int first, int second, char final) {
  out += "\x1b[";
  out += std::to_string(first);
  out += ';';
  out += std::to_string(second);
  out += final;
}

}  // namespace

ScreenPainter::ScreenPainter(GlyphSet glyphs, int terminalRows, int terminalColumns)
    : glyphs_(glyphs), terminalRows_(terminalRows), terminalColumns_(terminalColumns) {}

void ScreenPainter::paint(const ConsoleState& state, const ScreenChanges& changes,
                          std::string& out) {
  std::bitset<screenRows> rows = changes.rows;
  // Around the model on a larger terminal stands what the shell left; a
  // clear of the screen clears all of it, and the model is drawn anew.
  if (changes.cleared && (terminalRows_ > screenRows || terminalColumns_ > screenColumns)) {
    resize(terminalRows_, terminalColumns_);
  }
  if (redrawAll_) {
    out += "\x1b[0m\x1b[2J";
    pen_.reset();
    cursor_.reset();
    rows.set();
    redrawAll_ = false;
  } else {
    for (const ScreenChanges::Scroll& scroll : changes.scrolls) scrollShown(scroll, out);
  }
  for (int row = 1; row <= visibleRows(); ++row) {
    if (rows.test(static_cast<std::size_t>(row - 1))) paintRow(state, row, out);
  }
  out.append(static_cast<std::size_t>(changes.bells), '\a');
  moveTo(std::min(state.cursorRow(), visibleRows()),
         std::min(state.cursorColumn(), visibleColumns()), out);
}

void ScreenPainter::resize(int terminalRows, int terminalColumns) {
  terminalRows_ = terminalRows;
  terminalColumns_ = terminalColumns;
  redrawAll_ = true;
  for (auto& row : shown_) row.fill(Shown{});
}

void ScreenPainter::forgetCursorAndColours() {
  pen_.reset();
  cursor_.reset();
}

// The terminal scrolls whole lines of its scroll region.  On a terminal
// wider than the model that would drag along what stands right of column
// 80, so there the rows are simply painted anew.  The rows the scroll
// brings in are painted afterwards: terminals disagree on the colour of a
// line scrolled in.
void ScreenPainter::scrollShown(const ScreenChanges::Scroll& scroll, std::string& out) {
  if (terminalColumns_ > screenColumns) return;
  const int top = scroll.top;
  const int bottom = std::min(scroll.bottom, visibleRows());
  if (top > bottom || scroll.count > bottom - top) return;
  appendCsi(out, top, bottom, 'r');
  appendCsi(out, bottom, 1, 'H');
  for (int line = 0; line < scroll.count; ++line) out += "\033D";  // index: down or scroll
  out += "\x1b[r";
  cursor_.reset();
  for (int row = top; row <= bottom; ++row) {
    auto& shown = shown_[static_cast<std::size_t>(row - 1)];
    if (row + scroll.count <= bottom) {
      shown = shown_[static_cast<std::size_t>(row - 1 + scroll.count)];
    } else {
      shown.fill(Shown{});
    }
  }
}

void ScreenPainter::paintRow(const ConsoleState& state, int row, std::string& out) {
  auto& shownRow = shown_[static_cast<std::size_t>(row - 1)];
  for (int column = 1; column <= visibleColumns(); ++column) {
    const Cell& cell = state.cell(row, column);
    Shown& shown = shownRow[static_cast<std::size_t>(column - 1)];
    if (cell.asFound || (shown.known && shown.cell.looksLike(cell))) continue;
    bridgeGap(state, row, column, out);
    moveTo(row, column, out);
    usePen({cell.foreground, cell.background, cell.blink}, out);
    out += cp437Glyph(cell.byte, glyphs_);
    shown = {cell, true};
    // After its last column the terminal waits to wrap; where the next byte
    // goes then differs between terminals, so the cursor is placed anew.
    if (column == terminalColumns_) {
      cursor_.reset();
    } else {
      cursor_ = std::pair{row, column + 1};
    }
  }
}

// A short run of unchanged cells between two changes is written again
// rather than jumped: a few glyphs are cheaper than a cursor move.
void ScreenPainter::bridgeGap(const ConsoleState& state, int row, int column, std::string& out) {
  constexpr int longestBridge = 3;
  if (!cursor_ || !pen_ || cursor_->first != row) return;
  const int from = cursor_->second;
  if (from >= column || column - from > longestBridge) return;
  for (int c = from; c < column; ++c) {
    const Cell& cell = state.cell(row, c);
    if (cell.asFound || !(Pen{cell.foreground, cell.background, cell.blink} == *pen_)) return;
  }
  for (int c = from; c < column; ++c) out += cp437Glyph(state.cell(row, c).byte, glyphs_);
  cursor_ = std::pair{row, column};
}

void ScreenPainter::moveTo(int row, int column, std::string& out) {
  if (cursor_ == std::pair{row, column}) return;
  appendCsi(out, row, column, 'H');
  cursor_ = std::pair{row, column};
}

// Each change of colour resets first, so no attribute of the shell's (bold,
// underline, reverse) can linger into the model's cells.
void ScreenPainter::usePen(const Pen& pen, std::string& out) {
  if (pen_ == pen) return;
  out += pen.blink ? "\x1b[0;5;" : "\x1b[0;";
  const int foreground = pen.foreground.number();
  const int colour = ansiOrder[static_cast<std::size_t>(foreground & 7)];
  out += std::to_string(foreground > 7 ? 90 + colour : 30 + colour);
  out += ';';
  out += std::to_string(40 + ansiOrder[static_cast<std::size_t>(pen.background.number() & 7)]);
  out += 'm';
  pen_ = pen;
}

int ScreenPainter::visibleRows() const {
  return std::min(screenRows, terminalRows_);
}

int ScreenPainter::visibleColumns() const {
  return std::min(screenColumns, terminalColumns_);
}

}  // namespace tagsmith
