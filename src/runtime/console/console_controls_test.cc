// The control bytes, the window and cursor limits, clearing, colours and
// the changes ConsoleState reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/console/console_state.h"
#include "testing/console_test_screen.h"

namespace tagsmith {
namespace {

using namespace tagsmith::screen_fixture;

void window9to24(ConsoleState& s) {
  s.setTextWindow(9, 24);
}

const std::string blanks(80, ' ');

struct MoveCase {
  const char* name;
  int window;  // 0: rows 1 to 24, 9: rows 9 to 24
  Position from;
  unsigned char byte;
  Position to;
};

// Row 25 lies outside both windows used here. Steps within that row would still work, but the
// bytes that would change the row leave the cursor where it is.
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
    if (c.window == 9) window9to24(state);
    // The window has to be set before this, because setTextWindow moves the cursor to the window's
    // top row and would undo the starting position.
    state.moveCursor(c.from.row, c.from.column);
    state.print(std::string(1, static_cast<char>(c.byte)), false);
    EXPECT_EQ(state.cursorRow(), c.to.row);
    EXPECT_EQ(state.cursorColumn(), c.to.column);
    // Cursor bytes write no cell, so the starting row keeps its letters.
    EXPECT_EQ(rowOf(state, c.from.row), letters(c.from.row));
  }
}

// The colours the state prints in: those of a letter printed on a copy of
// it at its cursor.
Cell printedCell(const ConsoleState& s) {
  // Printing moves the cursor and overwrites a cell, so it is done on a copy. The cursor of s must
  // stand in columns 1 to 80: from the past-the-end column the letter would wrap to another row
  // and the read would miss it.
  ConsoleState probe = s;
  probe.print("x", false);
  return probe.cell(s.cursorRow(), s.cursorColumn());
}

// Rows are compared as text only; the colours of cells already written are not part of the
// comparison. The member order matters, since snapshot() fills them by position.
struct Snapshot {
  std::vector<std::string> rows;
  int row, column, top, bottom, foreground;
  bool blink;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const ConsoleState& s) {
  const Cell printed = printedCell(s);
  Snapshot shot{{},
                s.cursorRow(),
                s.cursorColumn(),
                s.windowTop(),
                s.windowBottom(),
                printed.foreground.number(),
                printed.blink};
  for (int row = 1; row <= screenRows; ++row) shot.rows.push_back(rowOf(s, row));
  return shot;
}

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
      {"setForeground(ColourNumber{32})",
       [](ConsoleState& s) { s.setForeground(ColourNumber{32}); }},
      {"setForeground(ColourNumber{-1})",
       [](ConsoleState& s) { s.setForeground(ColourNumber{-1}); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    ConsoleState state = patterned();
    window9to24(state);
    state.setForeground(ColourNumber{12});
    state.moveCursor(15, 33);
    const Snapshot before = snapshot(state);
    try {
      call(state);
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number, ErrorNumber::illegalFunctionCall);
    }
    EXPECT_EQ(snapshot(state), before);
  }
}

TEST(ConsoleStateTest, StartsWithWindowOneToTwentyFourInGreyAndTheBottomLineReachable) {
  ConsoleState state(ConsoleOutput::screen);
  EXPECT_EQ(state.windowTop(), 1);
  EXPECT_EQ(state.windowBottom(), 24);
  EXPECT_TRUE(state.cell(1, 1).asFound);
  const Cell printed = printedCell(state);
  EXPECT_EQ(printed.foreground.number(), 7);
  EXPECT_EQ(printed.background.number(), 0);
  EXPECT_FALSE(printed.blink);
  state.moveCursor(25, 1);
  EXPECT_EQ(state.cursorRow(), 25);
}

TEST(ConsoleStateTest, ClearScreenWithWindowNineToTwentyFourKeepsTheBanner) {
  ConsoleState state = patterned();
  window9to24(state);
  state.setForeground(ColourNumber{15});
  state.clearScreen();
  for (int row = 1; row <= 8; ++row) EXPECT_EQ(rowOf(state, row), letters(row)) << row;
  for (int row = 9; row <= 25; ++row) {
    EXPECT_EQ(rowOf(state, row), blanks) << row;
    EXPECT_EQ(state.cell(row, 80).foreground.number(), 15);
  }
  EXPECT_EQ(state.cursorRow(), 9);
  EXPECT_EQ(state.cursorColumn(), 1);

  ConsoleState viaByte = patterned();
  window9to24(viaByte);
  viaByte.print("\f", false);
  EXPECT_EQ(snapshot(viaByte).rows, snapshot(state).rows);
}

TEST(ConsoleStateTest, ResetTextWindowLetsTheNextLineOverwriteRowOneKeepingTheRest) {
  ConsoleState state = patterned();
  window9to24(state);
  state.clearScreen();
  state.resetTextWindow();
  EXPECT_EQ(state.windowTop(), 1);
  EXPECT_EQ(state.windowBottom(), 25);
  // The reset changes no cell and puts the cursor at row 1, column 1. The five letters replace
  // only the start of that row, and the line end steps to row 2 without scrolling or erasing.
  state.print("short", true);
  EXPECT_EQ(rowOf(state, 1), with(letters(1), 1, "short"));
  EXPECT_EQ(state.cursorRow(), 2);
  EXPECT_EQ(rowOf(state, 2), letters(2));
}

TEST(ConsoleStateTest, SetTextWindowClearsNothingAndPutsTheCursorOnItsTop) {
  ConsoleState state = patterned();
  const Snapshot before = snapshot(state);
  state.setTextWindow(9, 24);
  // Only the rows can be compared with the earlier snapshot, as the window and cursor are meant to
  // differ.
  EXPECT_EQ(snapshot(state).rows, before.rows);
  EXPECT_EQ(state.cursorRow(), 9);
  EXPECT_EQ(state.cursorColumn(), 1);
}

TEST(ConsoleStateTest, ColoursGoWithTheCellsWritten) {
  ConsoleState state = patterned();
  state.moveCursor(2, 1);
  state.setForeground(ColourNumber{9});
  state.print("a", false);
  state.setForeground(ColourNumber{28});
  state.print("b", false);
  state.setForeground(ColourNumber{15});
  const Cell& a = state.cell(2, 1);
  const Cell& b = state.cell(2, 2);
  EXPECT_EQ(a.foreground.number(), 9);
  EXPECT_FALSE(a.blink);
  EXPECT_EQ(b.foreground.number(), 12);
  EXPECT_TRUE(b.blink);
  EXPECT_EQ(b.background.number(), 0);
  EXPECT_FALSE(b.asFound);
  EXPECT_EQ(state.cell(2, 3).foreground.number(), 7);
}

TEST(ConsoleStateTest, ChangesNameTheRowsTouchedAndTheBells) {
  ConsoleState state = patterned();
  state.moveCursor(3, 1);
  // The two bell bytes count in the same tally as beep(), 2 + 1 = 3, and touch no row. The letter
  // marks row 3, which is bit 2. The count of one row also needs patterned() to return with no
  // changes pending.
  state.print("x\a\a", false);
  state.beep();
  const ScreenChanges changes = state.takeChanges();
  EXPECT_EQ(changes.rows.count(), 1u);
  EXPECT_TRUE(changes.rows.test(2));
  EXPECT_EQ(changes.bells, 3);
  EXPECT_TRUE(changes.stream.empty());
  // The first call left an empty record behind, so a second one without an operation in between
  // reports nothing.
  const ScreenChanges none = state.takeChanges();
  EXPECT_TRUE(none.rows.none());
  EXPECT_EQ(none.bells, 0);
}

}  // namespace
}  // namespace tagsmith
