// What a whole run shows on the screen: the opening screen during the first
// pause, the run's lines under the banner during the second, the closing
// notice at the end, and the rows of dots of processed lines.
#include "job/screens/screens.h"

#include <gtest/gtest.h>

#include <string>

#include "job/screens/screen_texts.h"
#include "testing/screen_harness.h"

namespace tagsmith {
namespace {

const std::string processedLine = "*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00";

// Only processed lines: the run prints few enough lines not to scroll.
void shortBoard(JobHarness& harness) {
  harness.fs.putFile("/board/ul.log", crlfLines({processedLine}));
}

// One new upload: its lines scroll the window.
void longBoard(JobHarness& harness) {
  harness.fs.putFile(
      "/board/ul.log",
      crlfLines({processedLine, "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  harness.fs.putFile("/board/d/FILES/files.bbs", crlfLines({"A.ZIP        [   3] First"}));
}

// Row `row` holds `text` from column 1, every character of it but the blanks
// in `colour`, and blanks after it.
void expectRow(const ConsoleState& screen, int row, const std::string& text, int colour) {
  EXPECT_EQ(rowOf(screen, row), paddedRow(text)) << "row " << row;
  for (int column = 1; column <= static_cast<int>(text.size()); ++column) {
    const Cell& cell = screen.cell(row, column);
    if (cell.byte != ' ' && cell.foreground.number() != colour) {
      ADD_FAILURE() << "row " << row << " column " << column << " has colour "
                    << cell.foreground.number() << ", not " << colour;
      return;
    }
  }
}

void expectBlankRows(const ConsoleState& screen, int first, int last) {
  for (int row = first; row <= last; ++row) EXPECT_EQ(rowOf(screen, row), paddedRow("")) << row;
}

void expectBanner(const ConsoleState& screen) {
  for (int row = 1; row <= 8; ++row) {
    expectRow(screen, row, bannerRows[row - 1].text, bannerRows[row - 1].colour.number());
  }
}

int rowHolding(const ConsoleState& screen, const std::string& text) {
  for (int row = 1; row <= screenRows; ++row) {
    if (rowOf(screen, row).find(text) != std::string::npos) return row;
  }
  return 0;
}

int rowStartingWith(const ConsoleState& screen, char byte) {
  for (int row = 1; row <= screenRows; ++row) {
    if (screen.cell(row, 1).byte == static_cast<unsigned char>(byte)) return row;
  }
  return 0;
}

TEST(ScreensTest, TheFirstPauseShowsTheBannerAndTheStartUpLine) {
  JobHarness harness;
  shortBoard(harness);
  const ScreenRun run = runOnScreen(harness);
  ASSERT_EQ(run.atPauses.size(), 3u);
  const ConsoleState& screen = run.atPauses[0];
  expectBanner(screen);
  expectRow(screen, 9, firingUpRow.text, 15);
  expectBlankRows(screen, 10, 25);
  EXPECT_EQ(screen.cursorRow(), 10);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.windowTop(), 9);
  EXPECT_EQ(screen.windowBottom(), 24);
}

TEST(ScreensTest, AfterAShortRunTheMessageStillStandsInRowTwelveFromColumnTwentyFour) {
  JobHarness harness;
  shortBoard(harness);
  const ConsoleState screen = runOnScreen(harness).atPauses.at(1);
  expectBanner(screen);
  expectRow(screen, 9, firingUpRow.text, 15);
  expectBlankRows(screen, 10, 11);
  expectRow(screen, 12, std::string(23, ' ') + processingRow.text, 15);
  EXPECT_EQ(screen.cell(12, 23).byte, ' ');
  EXPECT_EQ(screen.cell(12, 24).byte, 'P');
  EXPECT_EQ(screen.cell(12, 54).byte, 's');
  expectRow(screen, 13, "    Deletion of tgs.old", 14);
  EXPECT_EQ(rowHolding(screen, shuttingDownRow.text), screen.cursorRow() - 1);
  expectBlankRows(screen, 25, 25);
}

TEST(ScreensTest, OnALongRunTheWindowScrollsUnderTheBannerAndTheMessageGoes) {
  JobHarness harness;
  longBoard(harness);
  const ConsoleState screen = runOnScreen(harness).atPauses.at(1);
  expectBanner(screen);
  EXPECT_EQ(rowHolding(screen, processingRow.text), 0);
  EXPECT_EQ(rowHolding(screen, firingUpRow.text), 0);
  expectRow(screen, 23, shuttingDownRow.text, 15);
  expectBlankRows(screen, 24, 25);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreensTest, TheLastScreenIsTheClosingNoticeWithThePromptInLightBlue) {
  for (const auto board : {shortBoard, longBoard}) {
    JobHarness harness;
    board(harness);
    const ScreenRun run = runOnScreen(harness);
    ASSERT_EQ(run.atPauses.size(), 3u);
    for (const ConsoleState* screen : {&run.atPauses[2], &run.atEnd}) {
      for (int row = 1; row <= 9; ++row) {
        expectRow(*screen, row, closingNoticeRows[row - 1].text,
                  closingNoticeRows[row - 1].colour.number());
      }
      expectBlankRows(*screen, 10, 10);
      expectRow(*screen, 11, promptRow.text, 9);
      expectBlankRows(*screen, 12, 25);
      EXPECT_EQ(screen->cursorRow(), 12);
      EXPECT_EQ(screen->cursorColumn(), 1);
    }
    EXPECT_EQ(run.written, "\a") << "the closing bell alone";
  }
}

// Processed lines print a red dot each, 80 to a row.  The 46-character line
// after them follows the dots on their row when it fits (34 dots or fewer
// there), else it starts the next row.
TEST(ScreensTest, RowsOfDotsWrapAtEightyAndTheNextLineFollowsWhenItFits) {
  const std::string creating = "    Creating updated ul.log and backup tgs.old";
  const struct {
    int dots;
    std::vector<std::string> rows;
  } cases[] = {
      {1, {"." + creating}},
      {34, {std::string(34, '.') + creating}},
      {35, {std::string(35, '.'), creating}},
      {80, {std::string(80, '.'), creating}},
      {100, {std::string(80, '.'), std::string(20, '.') + creating}},
      {115, {std::string(80, '.'), std::string(35, '.'), creating}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dots);
    JobHarness harness;
    std::string log;
    for (int line = 0; line < c.dots; ++line) log += processedLine + "\r\n";
    harness.fs.putFile("/board/ul.log", log);
    const ConsoleState screen = runOnScreen(harness).atPauses.at(1);
    const int first = rowStartingWith(screen, '.');
    ASSERT_GT(first, 0);
    expectRow(screen, first - 1, std::string(80, '-'), 9);
    for (std::size_t at = 0; at < c.rows.size(); ++at) {
      expectRow(screen, first + static_cast<int>(at), c.rows[at], 12);
    }
  }
}

}  // namespace
}  // namespace tagsmith
