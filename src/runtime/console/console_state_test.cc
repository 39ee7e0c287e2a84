// The printing rules of ConsoleState, case by case: the fit rule, wrapping
// at column 80, line ends that scroll only the window, tabs.
#include "runtime/console/console_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/console_test_screen.h"

namespace tagsmith {
namespace {

using namespace tagsmith::screen_fixture;

// One printing case: act runs on a fresh screen, and cursor is where it must leave the cursor.
// Column 81 there means past the end of a full row, with the wrap still to come.
struct PrintCase {
  const char* name;
  std::function<void(ConsoleState&)> act;
  Position cursor;
  // Rows expected afterwards; every row not named keeps its letter, or the
  // letter of the row below when it lies in the window the case scrolls
  // once (the window's bottom row is then blank).
  std::vector<std::pair<int, std::string>> rows;
  int scrolls = 0;
};

// Named rows win over the scroll rule. For the 80 dashes printed on row 24 with window 9 to 24,
// row 23 holds the dashes, row 22 expects row 23's letter, row 24 is blank and row 8 keeps its own
// letter. Only a single scroll is worked out here, so a case that scrolls twice must name each row
// it moves.
std::string expectedRow(const PrintCase& c, int row, int top, int bottom) {
  for (const auto& [r, text] : c.rows) {
    if (r == row) return text;
  }
  if (c.scrolls == 1 && row >= top && row <= bottom) {
    return row == bottom ? std::string(80, ' ') : letters(row + 1);
  }
  return letters(row);
}

const std::string dashes(80, '-');
const std::string blanks(80, ' ');

// Cases call this before moveCursor, because setting a window also puts the cursor on the window's
// top row.
void window9to24(ConsoleState& s) {
  s.setTextWindow(9, 24);
}

TEST(ConsoleStateTest, PrintingRules) {
  const std::vector<PrintCase> cases = {
      {"80 dashes from column 1 fill the row and leave no blank row",
       [](ConsoleState& s) {
         s.moveCursor(12, 1);
         s.print(dashes, true);
       },
       {13, 1},
       {{12, dashes}}},
      {"80 dashes on the window's bottom row scroll it once",
       [](ConsoleState& s) {
         window9to24(s);
         s.moveCursor(24, 1);
         s.print(dashes, true);
       },
       {24, 1},
       {{23, dashes}},
       1},
      {"81 bytes put the last one in column 1 of the next row",
       [](ConsoleState& s) {
         s.moveCursor(5, 1);
         s.print(std::string(80, 'x') + "y", false);
       },
       {6, 2},
       {{5, std::string(80, 'x')}, {6, with(letters(6), 1, "y")}}},
      {"46 bytes at column 40 start on the next row",
       [](ConsoleState& s) {
         // The last byte would land in column 40 + 46 - 1 = 85, past 80, so the whole text goes to
         // row 13 and leaves the cursor in column 47. Row 12 stays untouched.
         s.moveCursor(12, 40);
         s.print(std::string(46, 'x'), false);
       },
       {13, 47},
       {{13, with(letters(13), 1, std::string(46, 'x'))}}},
      {"46 bytes at column 30 stay on the row",
       [](ConsoleState& s) {
         s.moveCursor(12, 30);
         s.print(std::string(46, 'x'), false);
       },
       {12, 76},
       {{12, with(letters(12), 30, std::string(46, 'x'))}}},
      {"a line end on row 24 scrolls rows 9 to 24 only",
       [](ConsoleState& s) {
         window9to24(s);
         s.moveCursor(24, 1);
         s.print("", true);
       },
       {24, 1},
       {},
       1},
      {"an empty line at column 1 only moves down",
       [](ConsoleState& s) {
         s.moveCursor(3, 1);
         s.print("", true);
       },
       {4, 1},
       {}},
      {"the 81st dot goes to column 1 of the next row",
       [](ConsoleState& s) {
         // Printed one at a time, the 80th dot leaves the cursor in column 81; the wrap happens
         // only when the 81st arrives.
         s.moveCursor(10, 1);
         for (int dot = 0; dot < 81; ++dot) s.print(".", false);
       },
       {11, 2},
       {{10, std::string(80, '.')}, {11, with(letters(11), 1, ".")}}},
      {"a line that fits after dots stays on their row",
       [](ConsoleState& s) {
         s.moveCursor(10, 1);
         for (int dot = 0; dot < 5; ++dot) s.print(".", false);
         s.print("ok", true);
       },
       {11, 1},
       {{10, with(letters(10), 1, ".....ok")}}},
      {"a line end from the past-the-end column moves one row only",
       [](ConsoleState& s) {
         s.moveCursor(10, 1);
         s.print(std::string(80, 'z'), true);
       },
       {11, 1},
       {{10, std::string(80, 'z')}}},
      {"a line end on row 25 below the window scrolls the window",
       [](ConsoleState& s) {
         // Row 25 lies outside the window, so its text stays put while rows 9 to 24 move up, and
         // the cursor comes back to row 24.
         window9to24(s);
         s.moveCursor(25, 1);
         s.print("low", true);
       },
       {24, 1},
       {{25, with(letters(25), 1, "low")}},
       1},
      {"wrapping on row 25 scrolls the window and goes on at its bottom row",
       [](ConsoleState& s) {
         // The 80 bytes fill row 25, then the wrap scrolls the window once and "st" lands on the
         // blanked row 24, columns 1 and 2.
         window9to24(s);
         s.moveCursor(25, 1);
         s.print(std::string(80, 'r') + "st", false);
       },
       {24, 3},
       {{24, with(blanks, 1, "st")}, {25, std::string(80, 'r')}},
       1},
      {"a window of one row is blanked by a line end",
       [](ConsoleState& s) {
         // No moveCursor is needed, since the window call leaves the cursor on row 5. The "q" is
         // written and then lost when the single row scrolls.
         s.setTextWindow(5, 5);
         s.print("q", true);
       },
       {5, 1},
       {},
       1},
      {"tab from column 1 writes 8 blanks",
       [](ConsoleState& s) {
         s.moveCursor(3, 1);
         s.print("\tx", false);
       },
       {3, 10},
       {{3, with(letters(3), 1, "        x")}}},
      {"tab from a tab stop writes 8 blanks, from between up to the next",
       [](ConsoleState& s) {
         // The first tab goes from column 9 to 17, "ab" takes 17 and 18, and the second tab fills
         // 19 to 24, ending in column 25.
         s.moveCursor(3, 9);
         s.print("\t", false);
         s.print("ab\t", false);
       },
       {3, 25},
       {{3, with(letters(3), 9, std::string(16, ' ').replace(8, 2, "ab"))}}},
      {"tab at column 79 ends in the past-the-end column",
       [](ConsoleState& s) {
         s.moveCursor(3, 79);
         s.print("\t", false);
       },
       {3, 81},
       {{3, with(letters(3), 79, "  ")}}},
      {"tab in the past-the-end column wraps first",
       [](ConsoleState& s) {
         s.moveCursor(3, 1);
         s.print(std::string(80, 'w') + "\t", false);
       },
       {4, 9},
       {{3, std::string(80, 'w')}, {4, with(letters(4), 1, blanks.substr(0, 8))}}},
      {"byte 11 goes to column 1 of the window's top row",
       [](ConsoleState& s) {
         window9to24(s);
         s.moveCursor(15, 30);
         // A hex escape takes in every hex digit that follows it, so the literal is split to end
         // the escape before the text.
         s.print(
             "\x0b"
             "k",
             false);
       },
       {9, 2},
       {{9, with(letters(9), 1, "k")}}},
      {"byte 7 moves nothing",
       [](ConsoleState& s) {
         s.moveCursor(4, 4);
         s.print("\a", false);
       },
       {4, 4},
       {}},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleState state = patterned();
    c.act(state);
    EXPECT_EQ(state.cursorRow(), c.cursor.row);
    EXPECT_EQ(state.cursorColumn(), c.cursor.column);
    // Every row is compared, so a write or scroll that strays outside the window fails the case
    // too.
    for (int row = 1; row <= screenRows; ++row) {
      EXPECT_EQ(rowOf(state, row), expectedRow(c, row, state.windowTop(), state.windowBottom()))
          << "row " << row;
    }
    int scrolls = 0;
    // Each entry carries its own count, so the counts are added up instead of counting entries.
    for (const auto& scroll : state.takeChanges().scrolls) scrolls += scroll.count;
    EXPECT_EQ(scrolls, c.scrolls);
  }
}

}  // namespace
}  // namespace tagsmith
