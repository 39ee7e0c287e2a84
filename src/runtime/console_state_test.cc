/*
 * Runs printing, cursor, window and colour operations on the 80 by 25 screen model and checks the
 * cells, the cursor, the window and the recorded changes afterwards. Most tests start from a
 * screen whose rows each hold a different letter, so any row that moved or was overwritten can be
 * told from the rest. The larger rule sets are tables: each entry gets a fresh screen, acts on it,
 * and is compared with what it names. Taking the changes also empties them, so the prepared screen
 * discards its own before a test begins.
 */
#include "runtime/console_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/run_error.h"

namespace tagsmith {
namespace {

// Every row holds its own letter (row 1 'A' ... row 25 'Y'), so a row that
// moved or was overwritten shows.
ConsoleState patterned() {
  ConsoleState state(ConsoleOutput::screen);
  // The window is opened to all 25 rows so that the fill below treats the bottom row like the
  // others.
  state.resetTextWindow();
  for (int row = 1; row <= screenRows; ++row) {
    state.moveCursor(row, 1);
    // Eighty bytes fill a row without wrapping: the cursor waits past column 80 and the next
    // moveCursor takes it away. That is why filling row 25 does not scroll the screen. Row 3 gets
    // 'A' + 3 - 1 = 'C'.
    state.print(std::string(screenColumns, static_cast<char>('A' + row - 1)), false);
  }
  // Puts back the window a new state starts with, and the cursor on row 1, column 1.
  state.setTextWindow(1, 24);
  // Drops the changes made by the fill, so a later takeChanges reports only what the test itself
  // did.
  static_cast<void>(state.takeChanges());
  return state;
}

// Reads back the bytes of one row, 80 of them, without colours; colour checks go to cell()
// directly.
std::string rowOf(const ConsoleState& state, int row) {
  std::string text;
  for (int column = 1; column <= screenColumns; ++column) {
    text.push_back(static_cast<char>(state.cell(row, column).byte));
  }
  return text;
}

std::string letters(int row) {
  return std::string(screenColumns, static_cast<char>('A' + row - 1));
}

// Row and column both count from 1. As an expected cursor the column may be 81, the place past the
// end of a full row.
struct Position {
  int row;
  int column;
};

// What one printing case does and what it must leave behind. The act has to set its window before
// it prints, since the expected rows are worked out from the window found at the end.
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

// Looks for a named row first and falls back to the scroll rule, then to the row's own letter. In
// the case that prints "low" on row 25, rows 9 to 23 expect the letter of the row below, row 24 is
// blank and row 25 is named.
std::string expectedRow(const PrintCase& c, int row, int top, int bottom) {
  for (const auto& [r, text] : c.rows) {
    if (r == row) return text;
  }
  if (c.scrolls == 1 && row >= top && row <= bottom) {
    return row == bottom ? std::string(80, ' ') : letters(row + 1);
  }
  return letters(row);
}

// Overwrites part of a copy of the row, turning the column into an offset from 0: column 30 with
// 46 bytes replaces offsets 29 to 74. The text must end by column 80, or the result grows longer
// than a row and can match none.
std::string with(std::string row, int column, std::string_view text) {
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// At namespace scope, so the case lambdas can use them without a capture.
const std::string dashes(80, '-');
const std::string blanks(80, ' ');

// Leaves the cursor on row 9, so a case that wants another place moves there afterwards.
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
         // The text is longer than a row, but it starts in column 1, so it is written from there
         // and only the "y" wraps to row 6.
         s.moveCursor(5, 1);
         s.print(std::string(80, 'x') + "y", false);
       },
       {6, 2},
       {{5, std::string(80, 'x')}, {6, with(letters(6), 1, "y")}}},
      {"46 bytes at column 40 start on the next row",
       [](ConsoleState& s) {
         s.moveCursor(12, 40);
         s.print(std::string(46, 'x'), false);
       },
       {13, 47},
       {{13, with(letters(13), 1, std::string(46, 'x'))}}},
      {"46 bytes at column 30 stay on the row",
       [](ConsoleState& s) {
         // The last byte lands in column 30 + 46 - 1 = 75, so the text fits and the cursor stops
         // in column 76.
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
         // The 80 bytes leave the cursor in column 81. The line end uses up that waiting wrap, so
         // the cursor goes to row 11, not row 12.
         s.moveCursor(10, 1);
         s.print(std::string(80, 'z'), true);
       },
       {11, 1},
       {{10, std::string(80, 'z')}}},
      {"a line end on row 25 below the window scrolls the window",
       [](ConsoleState& s) {
         window9to24(s);
         s.moveCursor(25, 1);
         s.print("low", true);
       },
       {24, 1},
       {{25, with(letters(25), 1, "low")}},
       1},
      {"wrapping on row 25 scrolls the window and goes on at its bottom row",
       [](ConsoleState& s) {
         window9to24(s);
         s.moveCursor(25, 1);
         s.print(std::string(80, 'r') + "st", false);
       },
       {24, 3},
       {{24, with(blanks, 1, "st")}, {25, std::string(80, 'r')}},
       1},
      {"a window of one row is blanked by a line end",
       [](ConsoleState& s) {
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
         // Tab stops are columns 1, 9, 17 and so on. From 9 the tab reaches 17; after "ab" the
         // cursor is in 19 and the next tab stops at 25. In the expected text "ab" sits at offset
         // 8, which is column 17.
         s.moveCursor(3, 9);
         s.print("\t", false);
         s.print("ab\t", false);
       },
       {3, 25},
       {{3, with(letters(3), 9, std::string(16, ' ').replace(8, 2, "ab"))}}},
      {"tab at column 79 ends in the past-the-end column",
       [](ConsoleState& s) {
         // The next stop would be column 81, so only two blanks are written and the cursor stays
         // on row 3 without wrapping.
         s.moveCursor(3, 79);
         s.print("\t", false);
       },
       {3, 81},
       {{3, with(letters(3), 79, "  ")}}},
      {"tab in the past-the-end column wraps first",
       [](ConsoleState& s) {
         // With the cursor already in column 81 the tab has no room left, so it wraps to row 4 and
         // writes its 8 blanks there.
         s.moveCursor(3, 1);
         s.print(std::string(80, 'w') + "\t", false);
       },
       {4, 9},
       {{3, std::string(80, 'w')}, {4, with(letters(4), 1, blanks.substr(0, 8))}}},
      {"byte 11 goes to column 1 of the window's top row",
       [](ConsoleState& s) {
         window9to24(s);
         s.moveCursor(15, 30);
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
    // A new screen for every case, so no cursor, window or scroll carries over.
    ConsoleState state = patterned();
    c.act(state);
    EXPECT_EQ(state.cursorRow(), c.cursor.row);
    EXPECT_EQ(state.cursorColumn(), c.cursor.column);
    for (int row = 1; row <= screenRows; ++row) {
      EXPECT_EQ(rowOf(state, row), expectedRow(c, row, state.windowTop(), state.windowBottom()))
          << "row " << row;
    }
    int scrolls = 0;
    // The changes are taken after the rows are read, and their counts are summed, so extra scrolls
    // show even if the rows happen to look right.
    for (const auto& scroll : state.takeChanges().scrolls) scrolls += scroll.count;
    EXPECT_EQ(scrolls, c.scrolls);
  }
}

// One movement byte printed at a given place. Bytes 28, 29, 30 and 31 move right, left, up and
// down.
struct MoveCase {
  const char* name;
  int window;  // 0: rows 1 to 24, 9: rows 9 to 24
  Position from;
  unsigned char byte;
  Position to;
};

// Right and left run on into the next or previous row, but no move leaves the window or scrolls
// it. Right from column 80 never stops in column 81 as printing does: it goes to column 1 of the
// next row or stays. On row 25, below the window, the moves tried here at an edge stay put.
TEST(ConsoleStateTest, CursorMovementBytesStopAtTheWindowEdges) {
  const std::vector<MoveCase> cases = {
      {"right inside a row", 9, {12, 5}, 28, {12, 6}},
      {"right from column 80 to the next row", 9, {12, 80}, 28, {13, 1}},
      {"right from column 80 on the bottom row stays", 9, {24, 80}, 28, {24, 80}},
      {"right from column 80 on row 25 stays", 9, {25, 80}, 28, {25, 80}},
      {"left inside a row", 9, {12, 5}, 29, {12, 4}},
      {"left from column 1 to the row above", 9, {12, 1}, 29, {11, 80}},
      {"left from column 1 on the top row stays", 9, {9, 1}, 29, {9, 1}},
      {"left from column 1 on row 25 stays", 9, {25, 1}, 29, {25, 1}},
      {"up inside the window", 9, {12, 7}, 30, {11, 7}},
      {"up on the top row stays", 9, {9, 7}, 30, {9, 7}},
      {"up on row 25 stays", 9, {25, 7}, 30, {25, 7}},
      {"down inside the window", 9, {12, 7}, 31, {13, 7}},
      {"down on the bottom row stays", 9, {24, 7}, 31, {24, 7}},
      {"down on row 25 stays", 0, {25, 7}, 31, {25, 7}},
      {"up on row 1 of the full window stays", 0, {1, 3}, 30, {1, 3}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleState state = patterned();
    // The window comes first, because setting it would undo the starting position.
    if (c.window == 9) window9to24(state);
    state.moveCursor(c.from.row, c.from.column);
    state.print(std::string(1, static_cast<char>(c.byte)), false);
    EXPECT_EQ(state.cursorRow(), c.to.row);
    EXPECT_EQ(state.cursorColumn(), c.to.column);
    // The byte must move the cursor without being written as a character.
    EXPECT_EQ(rowOf(state, c.from.row), letters(c.from.row));
  }
}

// The state that a refused call must leave alone. The defaulted comparison covers all of these
// members; the colours of single cells are not among them.
struct Snapshot {
  std::vector<std::string> rows;
  int row, column, top, bottom, foreground;
  bool operator==(const Snapshot&) const = default;
};

// The values follow the order in which Snapshot declares its members, with rows left empty until
// the loop fills them.
Snapshot snapshot(const ConsoleState& s) {
  Snapshot shot{
      {}, s.cursorRow(), s.cursorColumn(), s.windowTop(), s.windowBottom(), s.foreground()};
  for (int row = 1; row <= screenRows; ++row) shot.rows.push_back(rowOf(s, row));
  return shot;
}

// Each call is just outside a limit: rows 1 to 25, columns 1 to 80, colours 0 to 31, and a window
// whose top is not below its bottom. Row 5 is on the screen but above the window, which is refused
// as well.
TEST(ConsoleStateTest, BadArgumentsRaiseFiveAndChangeNothing) {
  const std::vector<std::pair<const char*, std::function<void(ConsoleState&)>>> calls = {
      {"moveCursor(5, 1) above the window", [](ConsoleState& s) { s.moveCursor(5, 1); }},
      {"moveCursor(0, 1)", [](ConsoleState& s) { s.moveCursor(0, 1); }},
      {"moveCursor(12, 0)", [](ConsoleState& s) { s.moveCursor(12, 0); }},
      {"moveCursor(12, 81)", [](ConsoleState& s) { s.moveCursor(12, 81); }},
      {"moveCursor(26, 1)", [](ConsoleState& s) { s.moveCursor(26, 1); }},
      {"setTextWindow(10, 9)", [](ConsoleState& s) { s.setTextWindow(10, 9); }},
      {"setTextWindow(0, 24)", [](ConsoleState& s) { s.setTextWindow(0, 24); }},
      {"setTextWindow(1, 26)", [](ConsoleState& s) { s.setTextWindow(1, 26); }},
      {"setForeground(32)", [](ConsoleState& s) { s.setForeground(32); }},
      {"setForeground(-1)", [](ConsoleState& s) { s.setForeground(-1); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    ConsoleState state = patterned();
    // Window, colour and cursor are all set away from their starting values, so a call that
    // changes something before it raises the error is noticed.
    window9to24(state);
    state.setForeground(12);
    state.moveCursor(15, 33);
    const Snapshot before = snapshot(state);
    try {
      call(state);
      // Reached only when the call returned without raising anything.
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number, err::illegalFunctionCall);
    }
    EXPECT_EQ(snapshot(state), before);
  }
}

TEST(ConsoleStateTest, StartsWithWindowOneToTwentyFourInGreyAndTheBottomLineReachable) {
  ConsoleState state(ConsoleOutput::screen);
  EXPECT_EQ(state.windowTop(), 1);
  EXPECT_EQ(state.windowBottom(), 24);
  EXPECT_EQ(state.foreground(), 7);
  EXPECT_EQ(state.background(), 0);
  // A cell nobody has written is marked as found, so the model does not claim to know what was on
  // the screen before.
  EXPECT_TRUE(state.cell(1, 1).asFound);
  // Row 25 is below the starting window of 1 to 24, yet moveCursor accepts it.
  state.moveCursor(25, 1);
  EXPECT_EQ(state.cursorRow(), 25);
}

TEST(ConsoleStateTest, ClearScreenWithWindowNineToTwentyFourKeepsTheBanner) {
  ConsoleState state = patterned();
  window9to24(state);
  state.setForeground(15);
  state.clearScreen();
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(rowOf(state, row), letters(row)) << row;
  // Clearing runs from the window's top to row 25, so it also blanks the row below the window.
  // Column 80 is checked to show that the current colour reaches the end of the row.
  for (int row = 9; row <= 25; ++row) {
    EXPECT_EQ(rowOf(state, row), blanks) << row;
    EXPECT_EQ(state.cell(row, 80).foreground, 15);
  }
  EXPECT_EQ(state.cursorRow(), 9);
  EXPECT_EQ(state.cursorColumn(), 1);

  ConsoleState viaByte = patterned();
  window9to24(viaByte);
  viaByte.print("\f", false);
  // Only the rows are compared, since the first state was given foreground 15 and this one was
  // not.
  EXPECT_EQ(snapshot(viaByte).rows, snapshot(state).rows);
}

TEST(ConsoleStateTest, ResetTextWindowLetsTheNextLineOverwriteRowOneKeepingTheRest) {
  ConsoleState state = patterned();
  window9to24(state);
  state.clearScreen();
  state.resetTextWindow();
  EXPECT_EQ(state.windowTop(), 1);
  EXPECT_EQ(state.windowBottom(), 25);
  state.print("short", true);
  // The cursor went to row 1 with the reset, and the line end does not blank the rest of the row:
  // only five letters are replaced.
  EXPECT_EQ(rowOf(state, 1), with(letters(1), 1, "short"));
  EXPECT_EQ(state.cursorRow(), 2);
  EXPECT_EQ(rowOf(state, 2), letters(2));
}

TEST(ConsoleStateTest, SetTextWindowClearsNothingAndPutsTheCursorOnItsTop) {
  ConsoleState state = patterned();
  const Snapshot before = snapshot(state);
  state.setTextWindow(9, 24);
  EXPECT_EQ(snapshot(state).rows, before.rows);
  EXPECT_EQ(state.cursorRow(), 9);
  EXPECT_EQ(state.cursorColumn(), 1);
}

TEST(ConsoleStateTest, ColoursGoWithTheCellsWritten) {
  ConsoleState state = patterned();
  state.moveCursor(2, 1);
  state.setForeground(9);
  state.print("a", false);
  // 28 is 12 + 16: the cell keeps colour 12 and the 16 becomes its blink flag.
  state.setForeground(28);
  state.print("b", false);
  // Set after both bytes were printed, to show that a later colour does not change cells already
  // written.
  state.setForeground(15);
  const Cell& a = state.cell(2, 1);
  const Cell& b = state.cell(2, 2);
  EXPECT_EQ(a.foreground, 9);
  EXPECT_FALSE(a.blink);
  EXPECT_EQ(b.foreground, 12);
  EXPECT_TRUE(b.blink);
  EXPECT_EQ(b.background, 0);
  EXPECT_FALSE(b.asFound);
  EXPECT_EQ(state.cell(2, 3).foreground, 7);
}

TEST(ConsoleStateTest, ChangesNameTheRowsTouchedAndTheBells) {
  ConsoleState state = patterned();
  state.moveCursor(3, 1);
  state.print("x\a\a", false);
  state.beep();
  const ScreenChanges changes = state.takeChanges();
  EXPECT_EQ(changes.rows.count(), 1u);
  // Bits count from 0, so row 3 is bit 2.
  EXPECT_TRUE(changes.rows.test(2));
  // Two bells from the printed bytes and one from beep().
  EXPECT_EQ(changes.bells, 3);
  EXPECT_TRUE(changes.stream.empty());
  // The first call handed the changes over, so a second one in a row finds none.
  EXPECT_TRUE(state.takeChanges().empty());
}

}  // namespace
}  // namespace tagsmith
