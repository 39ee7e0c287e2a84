#include "runtime/terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

namespace tagsmith {
namespace {

// The painter's own sequences (CSI ... final, ESC D) taken out, what is left
// is what a text put on the screen.
std::string withoutSequences(const std::string& out) {
  // A raw ESC [2J from a text would be removed here as well, so a test must expect the glyphs that
  // stand in its place.
  static const std::regex sequence("\x1b(\\[[0-9;?]*[A-Za-z]|D)");
  return std::regex_replace(out, sequence, "");
}

// The rows the painter moved the cursor to.
std::vector<int> rowsVisited(const std::string& out) {
  // Finds the cursor move inside a region scroll too, not only those made for painting.
  static const std::regex move("\x1b\\[([0-9]+);[0-9]+H");
  std::vector<int> rows;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), move); it != std::sregex_iterator();
       ++it) {
    rows.push_back(std::stoi((*it)[1]));
  }
  return rows;
}

int countOf(const std::string& out, const std::string& part) {
  int count = 0;
  // Going on one byte after each match counts overlapping ones too: "aa" is found twice in "aaa".
  for (auto at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++count;
  return count;
}

struct PainterTest : ::testing::Test {
  ConsoleState state{ConsoleOutput::screen};
  // Exactly the model's size, so clearing the screen does not force a full redraw.
  ScreenPainter painter{GlyphSet::utf8, 25, 80};

  std::string paint() {
    std::string out;
    painter.paint(state, state.takeChanges(), out);
    return out;
  }
  void print(std::string_view bytes, bool lineEnd = false) { state.print(bytes, lineEnd); }
};

TEST_F(PainterTest, ADotCostsOneByte) {
  state.clearScreen();
  paint();
  print(".");
  EXPECT_EQ(paint(), ".");
  print(".");
  EXPECT_EQ(paint(), ".");
  state.setForeground(ColourNumber{12});
  print(".");
  EXPECT_EQ(paint(), "\x1b[0;91;40m.");
}

TEST_F(PainterTest, CellsTheProgramNeverWroteAreLeftAlone) {
  print("x");
  // A new painter knows neither cursor nor colours, so the first cell pays for both.
  EXPECT_EQ(paint(), "\x1b[1;1H\x1b[0;37;40mx");
  state.moveCursor(12, 24);
  EXPECT_EQ(paint(), "\x1b[12;24H");
}

TEST_F(PainterTest, NoByteOfATextReachesTheTerminalRaw) {
  state.clearScreen();
  paint();
  // The literal is split after \x9b because the digits of "31m" would otherwise be read as part of
  // the hex escape.
  static constexpr char hostile[] =
      "\x1b[2J\x1b]0;t\a\x08\x7f\x9b"
      "31m\x00";
  // Subtracting 1 drops only the terminator the compiler adds; the written NUL stays in the text.
  print(std::string_view(hostile, sizeof hostile - 1));
  const std::string out = paint();
  // The bell takes no cell: it follows the painted row as a real BEL, while the NUL shows as a
  // blank.
  EXPECT_EQ(withoutSequences(out), "←[2J←]0;t◘⌂¢31m \a");
  EXPECT_EQ(countOf(out, "\a"), 1);

  ScreenPainter ascii(GlyphSet::ascii, 25, 80);
  std::string plain;
  // The model's changes were already taken above, so row 1 is marked by hand, with no bells.
  ascii.paint(state, ScreenChanges{{}, std::bitset<screenRows>().set(0), 0, false, ""}, plain);
  const std::string shown = withoutSequences(plain);
  for (const char c : shown) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(shown.substr(0, 13), "<[2J<]0;t#^c3");
}

TEST_F(PainterTest, ColoursAreSgrForegroundsOnBlack) {
  state.clearScreen();
  paint();
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "0;30;40"},  {1, "0;34;40"},    {4, "0;31;40"},    {6, "0;33;40"},   {7, "0;37;40"},
      {8, "0;90;40"},  {9, "0;94;40"},    {10, "0;92;40"},   {12, "0;91;40"},  {14, "0;93;40"},
      {15, "0;97;40"}, {16, "0;5;30;40"}, {28, "0;5;91;40"}, {31, "0;5;97;40"}};
  for (const auto& [colour, sgr] : cases) {
    state.setForeground(ColourNumber{colour});
    print("#");
    EXPECT_EQ(paint(), "\x1b[" + sgr + "m#") << colour;
  }
}

TEST_F(PainterTest, AScrollOfTheWindowIsARegionScrollNotARedraw) {
  state.clearScreen();
  state.setTextWindow(9, 24);
  for (int line = 0; line < 16; ++line) print("progress line " + std::to_string(line), true);
  paint();
  print("the next line", true);
  const std::string out = paint();
  EXPECT_NE(out.find("\x1b[9;24r\x1b[24;1H\033D\x1b[r"), std::string::npos) << out;
  // Only the new line's row and the row brought in are painted, nothing
  // that merely moved.
  for (const int row : rowsVisited(out)) EXPECT_GE(row, 23) << out;
  EXPECT_EQ(countOf(out, "the next line"), 1) << "short gaps are written over, not jumped";
  // The row brought in costs 80 blanks by itself; redrawing the window's 16 rows would take 1280
  // cells.
  EXPECT_LT(out.size(), 160u);
}

TEST_F(PainterTest, OnAWiderTerminalTheScrolledRowsArePaintedInstead) {
  ScreenPainter wide(GlyphSet::utf8, 50, 132);
  state.clearScreen();
  state.setTextWindow(9, 24);
  for (int line = 0; line < 16; ++line) print("line " + std::to_string(line), true);
  std::string out;
  wide.paint(state, state.takeChanges(), out);
  out.clear();
  print("more", true);
  wide.paint(state, state.takeChanges(), out);
  EXPECT_EQ(out.find("\x1b[9;24r"), std::string::npos) << "no scroll region";
  std::vector<int> rows = rowsVisited(out);
  // Rows are painted from the top down, so dropping neighbouring repeats leaves each of rows 9 to
  // 24 once, the closing cursor move included.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  EXPECT_EQ(rows.size(), 16u) << out;
}

TEST_F(PainterTest, ASmallerTerminalShowsTheTopLeftCorner) {
  ScreenPainter small(GlyphSet::ascii, 20, 60);
  state.resetTextWindow();
  for (int row = 1; row <= screenRows; ++row) {
    state.moveCursor(row, 1);
    // Row 20 is filled with T and row 21 with U, the letters on either side of the cut.
    print(std::string(80, static_cast<char>('A' + row - 1)));
  }
  std::string out;
  small.paint(state, state.takeChanges(), out);
  EXPECT_EQ(withoutSequences(out).size(), 20u * 60u);
  EXPECT_EQ(countOf(withoutSequences(out), "T"), 60);
  EXPECT_EQ(countOf(out, "U"), 0) << "row 21 is not shown";
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[20;60H") << "cursor clipped to the corner";
}

TEST_F(PainterTest, TheCursorStandsAtTheModelsCursor) {
  state.clearScreen();
  paint();
  state.moveCursor(7, 1);
  print(std::string(80, '='));
  EXPECT_EQ(paint().substr(0, 6), "\x1b[7;1H");
  // After column 80 the terminal waits to wrap: the cursor is placed anew.
  print("", true);
  // The line end after a full row moves the model down one row, not two.
  EXPECT_EQ(paint(), "\x1b[8;1H");
}

TEST_F(PainterTest, AResizeDrawsEverythingAgain) {
  state.clearScreen();
  print("kept", true);
  paint();
  painter.resize(25, 80);
  const std::string out = paint();
  EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");
  // Blanks are drawn as well, and each glyph here is one byte, so bytes equal cells.
  EXPECT_EQ(withoutSequences(out).size(), 25u * 80u);
  EXPECT_EQ(withoutSequences(out).substr(0, 4), "kept");
}

// What the shell left beside or below the model would stay there for the
// whole run; only a terminal of exactly the model's size or smaller keeps
// its clear to the model's cells.
TEST_F(PainterTest, AClearOnALargerTerminalClearsItWhole) {
  // One extra row or column is enough to make a clear cover the whole terminal.
  const struct {
    int rows;
    int columns;
    bool whole;
  } sizes[] = {{25, 80, false}, {24, 70, false}, {30, 100, true}, {25, 81, true}, {26, 80, true}};
  for (const auto& size : sizes) {
    ConsoleState screen{ConsoleOutput::screen};
    ScreenPainter sized(GlyphSet::utf8, size.rows, size.columns);
    screen.clearScreen();
    std::string out;
    sized.paint(screen, screen.takeChanges(), out);
    EXPECT_EQ(out.starts_with("\x1b[0m\x1b[2J"), size.whole) << size.rows << "x" << size.columns;
    // The banner is drawn again after the second clear, which blanks only
    // the window below it.
    screen.print("banner", true);
    screen.setTextWindow(9, 24);
    out.clear();
    sized.paint(screen, screen.takeChanges(), out);
    EXPECT_EQ(countOf(out, "\x1b[2J"), 0) << "printing clears nothing";
    screen.clearScreen();
    out.clear();
    sized.paint(screen, screen.takeChanges(), out);
    EXPECT_EQ(countOf(out, "\x1b[2J"), size.whole ? 1 : 0);
    // Without a full clear the painter still knows the banner is shown and does not repeat it.
    EXPECT_EQ(countOf(out, "banner"), size.whole ? 1 : 0);
  }
}

TEST_F(PainterTest, AfterForeignOutputPositionAndColourAreSetAgain) {
  state.clearScreen();
  paint();
  painter.forgetCursorAndColours();
  print("x");
  // The same bytes as from a new painter, though the cells drawn earlier are still remembered.
  EXPECT_EQ(paint(), "\x1b[1;1H\x1b[0;37;40mx");
}

}  // namespace
}  // namespace tagsmith
