// The real program on a real terminal emulator: a whole run inside a tmux
// pane of 80 by 25, its pauses ended by keys typed into the pane, its last
// screen read back cell by cell, and what the shell gets afterwards.
//
// The pane runs the program from a small shell script that, once the
// program has ended, writes its exit status to a file and then reads the
// terminal's type-ahead into another, without printing anything: the last
// screen and the cursor stay as the program left them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "job/screens/screen_texts.h"
#include "program_runner.h"
#include "tmux_session.h"

namespace tagsmith {
namespace {

using testing::Board;

constexpr int columns = 80;
constexpr int rows = 25;

// Each pause is ended by a key; without it the shortest would last five
// seconds.  The program reacts in milliseconds, so its next screen must
// show well within that.
constexpr std::chrono::seconds reaction(3);

// A key typed while the program prints the line before a pause could come
// before the pause starts watching, and then would not end it.
void letThePauseStart() {
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

std::string shellScript(const Board& board, const Board& scratch, int keysForTheShell) {
  const std::string root = board.root().string();
  return "cd " + root + " && env LC_ALL=C.UTF-8 TAGSMITH_DRIVE_C=" + root +
         " TAGSMITH_DRIVE_D=" + board.path("d").string() + " " + TAGSMITH_BINARY + " 2>" +
         scratch.path("errors").string() + "; echo $? > " + scratch.path("status").string() +
         "; dd bs=1 count=" + std::to_string(keysForTheShell) +
         " of=" + scratch.path("shell").string() + " 2>/dev/null; exec sleep 600";
}

// The same run with more settings in its environment, started only once
// the file "go" is in the scratch folder, so the test can first watch the
// pane; before the program, the pane is filled with the text `before`.
// The program gets `arguments`.
std::string gatedScript(const Board& board, const Board& scratch, const std::string& environment,
                        const std::string& before = "", const std::string& arguments = "") {
  return "while [ ! -e " + scratch.path("go").string() + " ]; do sleep 0.05; done; printf '" +
         before + "'; cd " + board.root().string() + " && env " + environment + " LC_ALL=C.UTF-8" +
         " TAGSMITH_DRIVE_C=" + board.root().string() +
         " TAGSMITH_DRIVE_D=" + board.path("d").string() + " " + TAGSMITH_BINARY + " " + arguments +
         "; echo $? > " + scratch.path("status").string() + "; exec sleep 600";
}

bool shows(TmuxSession& tmux, const std::string& text) {
  return tmux.text().find(text) != std::string::npos;
}

bool hasContent(const Board& scratch, const char* name) {
  return scratch.exists(name) && !scratch.read(name).empty();
}

std::string rowText(const PaneGrid& pane, int row) {
  std::string text;
  for (const PaneCell& cell : pane[static_cast<std::size_t>(row - 1)]) text += cell.glyph;
  return text;
}

// The pane's colour number for one of the console's colours.
int paneColour(int colour) {
  static constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return ansiOrder[colour & 7] + (colour > 7 ? 8 : 0);
}

// Row `row` shows `text` from column 1, its characters (blanks aside) in
// `colour`, and blanks after it.
void expectRow(const PaneGrid& pane, int row, const std::string& text, int colour) {
  EXPECT_EQ(rowText(pane, row), text + std::string(columns - text.size(), ' ')) << "row " << row;
  for (std::size_t column = 0; column < text.size(); ++column) {
    const PaneCell& cell = pane[static_cast<std::size_t>(row - 1)][column];
    if (cell.glyph != " " && cell.foreground != paneColour(colour)) {
      ADD_FAILURE() << "row " << row << " column " << column + 1 << " has colour "
                    << cell.foreground << ", not " << paneColour(colour);
      return;
    }
  }
}

struct ProgramTerminalTest : ::testing::Test {
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
  Board board;
  Board scratch;
};

TEST_F(ProgramTerminalTest, KeysEndThePausesTheLastScreenStandsAndTheShellGetsTheKeys) {
  const std::string log = testing::crlf({"*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00",
                                         "*Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"});
  board.write("ul.log", log);
  TmuxSession tmux(columns, rows, shellScript(board, scratch, 3));

  ASSERT_TRUE(waitFor([&] { return shows(tmux, firingUpRow.text); })) << tmux.text();
  letThePauseStart();
  tmux.sendKeys("a");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, processingRow.text); }, reaction))
      << "the key did not end the first pause\n"
      << tmux.text();
  ASSERT_TRUE(waitFor([&] { return shows(tmux, shuttingDownRow.text); })) << tmux.text();
  // The run printed too little to scroll the message away.
  const PaneGrid during = tmux.capture(columns, rows);
  expectRow(during, 12, std::string(23, ' ') + processingRow.text, processingRow.colour.number());
  for (int row = 1; row <= 8; ++row) {
    expectRow(during, row, bannerRows[row - 1].text, bannerRows[row - 1].colour.number());
  }

  // Control-C is an ordinary key for the run: it ends the pause, ends
  // nothing else, and stays in the type-ahead like any other key.
  letThePauseStart();
  tmux.sendKeys("\x03");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, promptRow.text); }, reaction))
      << "the key did not end the second pause\n"
      << tmux.text();
  letThePauseStart();
  tmux.sendKeys("c");
  ASSERT_TRUE(waitFor([&] { return hasContent(scratch, "status"); }, reaction))
      << "the key did not end the last pause\n"
      << tmux.text();

  EXPECT_EQ(scratch.read("status"), "0\n");
  const PaneGrid last = tmux.capture(columns, rows);
  for (int row = 1; row <= 9; ++row) {
    expectRow(last, row, closingNoticeRows[row - 1].text,
              closingNoticeRows[row - 1].colour.number());
  }
  expectRow(last, 10, "", 9);
  expectRow(last, 11, promptRow.text, 9);
  for (int row = 12; row <= rows; ++row) expectRow(last, row, "", 7);
  EXPECT_EQ(tmux.query("#{cursor_y} #{cursor_x}"), "11 0") << "row 12, column 1";
  EXPECT_EQ(tmux.query("#{cursor_flag}"), "1") << "the cursor is shown again";

  ASSERT_TRUE(waitFor([&] { return hasContent(scratch, "shell"); }));
  EXPECT_EQ(scratch.read("shell"), std::string("a\x03") + "c")
      << "every key typed during the run reaches the shell";
  EXPECT_EQ(board.read("ul.log"), log);
  EXPECT_EQ(board.read("tgs.old"), log);
}

TEST_F(ProgramTerminalTest, AFatalReportWaitsForAFreshKeyAndEndsWithStatusZero) {
  // No upload log: a warning, then the fatal report at the loop's test.
  TmuxSession tmux(columns, rows, shellScript(board, scratch, 1));
  ASSERT_TRUE(waitFor([&] { return shows(tmux, firingUpRow.text); })) << tmux.text();
  letThePauseStart();
  tmux.sendKeys("a");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, processingRow.text); }, reaction)) << tmux.text();
  ASSERT_TRUE(waitFor([&] { return shows(tmux, "Hit any key to return to system"); }))
      << tmux.text();

  const std::string screen = tmux.text();
  EXPECT_TRUE(std::regex_search(
      screen, std::regex("\nBad file name or number in line 0 of module TAGSMITH at address "
                         "[0-9A-F]{4}:[0-9A-F]{4}\n\nHit any key to return to system\n")))
      << screen;
  // The key that ended the pause is still in the type-ahead: it must not
  // answer the wait.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(scratch.exists("status")) << "the program did not wait for a key";

  tmux.sendKeys("z");
  ASSERT_TRUE(waitFor([&] { return hasContent(scratch, "status"); }, reaction)) << tmux.text();
  EXPECT_EQ(scratch.read("status"), "0\n");
  EXPECT_EQ(scratch.read("errors"),
            "tagsmith: C:\\UL.LOG (" + board.path("ul.log").string() + "): File not found\n")
      << "the missing file named once the screen is given back";
  const PaneGrid pane = tmux.capture(columns, rows);
  int waitRow = 0;
  for (int row = 1; row <= rows; ++row) {
    if (rowText(pane, row).starts_with("Hit any key to return to system")) waitRow = row;
  }
  ASSERT_GT(waitRow, 0);
  EXPECT_EQ(tmux.query("#{cursor_y} #{cursor_x}"), std::to_string(waitRow) + " 0")
      << "the cursor at the start of the row after the wait's line";

  // Neither key reaches the shell: the first was thrown away, the second
  // taken by the wait.  The terminal is back in line mode, so the shell
  // gets what is typed now once a line end follows it.
  tmux.sendKeys("q\r");
  ASSERT_TRUE(waitFor([&] { return hasContent(scratch, "shell"); }));
  EXPECT_EQ(scratch.read("shell"), "q");
}

// Ends the three pauses in turn, each by a key typed once its screen shows.
void endThePauses(TmuxSession& tmux, const Board& scratch) {
  for (const char* shown : {firingUpRow.text, shuttingDownRow.text, promptRow.text}) {
    ASSERT_TRUE(waitFor([&] { return shows(tmux, shown); })) << tmux.text();
    letThePauseStart();
    tmux.sendKeys("k");
  }
  ASSERT_TRUE(waitFor([&] { return hasContent(scratch, "status"); }, reaction)) << tmux.text();
}

// The program the pane's shell is running.
pid_t paneProgram(TmuxSession& tmux) {
  const std::string shell = tmux.query("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  pid_t program = -1;
  children >> program;
  return program;
}

// The terminal's line discipline as stty reports it: true for the shell's
// cooked mode, false for the run's raw one.
bool canonical(const std::string& tty) {
  std::FILE* stty = ::popen(("stty -a -F " + tty).c_str(), "r");
  std::string report;
  char buffer[256];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, stty)) > 0;)
    report.append(buffer, got);
  ::pclose(stty);
  return report.find("-icanon") == std::string::npos;
}

// A stop from outside gives the terminal to whoever comes next in its own
// mode with the cursor shown; the continued run takes it again and draws
// its whole screen anew over whatever was written meanwhile.
TEST_F(ProgramTerminalTest, AStopFromOutsideGivesTheTerminalBackAndAContinuedRunRedraws) {
  board.write("ul.log", testing::crlf({"*Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  TmuxSession tmux(columns, rows, gatedScript(board, scratch, ""));
  const std::string tty = tmux.query("#{pane_tty}");
  scratch.write("go", "");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, firingUpRow.text); })) << tmux.text();
  const pid_t program = paneProgram(tmux);
  ASSERT_GT(program, 0);
  EXPECT_FALSE(canonical(tty));

  ::kill(program, SIGTSTP);
  EXPECT_TRUE(
      waitFor([&] { return tmux.query("#{cursor_flag}") == "1" && canonical(tty); }, reaction))
      << "the stopped run kept the terminal";
  const int terminal = ::open(tty.c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const std::string scribble = "\x1b[2J\x1b[Hwritten while stopped";
  ASSERT_EQ(::write(terminal, scribble.data(), scribble.size()),
            static_cast<ssize_t>(scribble.size()));
  ::close(terminal);
  ASSERT_TRUE(waitFor([&] { return !shows(tmux, firingUpRow.text); })) << tmux.text();

  ::kill(program, SIGCONT);
  EXPECT_TRUE(waitFor(
      [&] {
        return shows(tmux, firingUpRow.text) && !shows(tmux, "written while stopped") &&
               tmux.query("#{cursor_flag}") == "0" && !canonical(tty);
      },
      reaction))
      << tmux.text();
  const PaneGrid redrawn = tmux.capture(columns, rows);
  for (int row = 1; row <= 8; ++row) {
    expectRow(redrawn, row, bannerRows[row - 1].text, bannerRows[row - 1].colour.number());
  }
  endThePauses(tmux, scratch);
  EXPECT_EQ(scratch.read("status"), "0\n");
}

// Under --batch nobody is there to press a key, even on a terminal: no
// screen is drawn, the run ends without a key, a fatal report asks for
// none, the event lines tell what happened and the exit status tells the
// two apart.  The shortest pause would last longer than the time the run
// is given.
TEST_F(ProgramTerminalTest, UnderBatchNothingWaitsForAKeyAndTheStatusTellsTheOutcome) {
  const struct {
    const char* what;
    bool withLog;
    const char* status;
    const char* lastRow;
  } cases[] = {
      {"done", true, "0", "ended: 1 log line read, 0 uploads tagged, 0 left, 0 lists rewritten"},
      {"fatal report", false, "1", "stopped: Bad file name or number in line 0 of module"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board watched;
    Board batchBoard;
    if (c.withLog) {
      batchBoard.write("ul.log",
                       testing::crlf({"*Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
    }
    TmuxSession tmux(columns, rows, gatedScript(batchBoard, watched, "", "", "--batch"));
    watched.write("go", "");
    ASSERT_TRUE(waitFor([&] { return hasContent(watched, "status"); }, reaction)) << tmux.text();
    EXPECT_EQ(watched.read("status"), std::string(c.status) + "\n");
    const std::string screen = tmux.text();
    EXPECT_NE(screen.find(c.lastRow), std::string::npos) << screen;
    EXPECT_EQ(screen.find(bannerRows[1].text), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Hit any key"), std::string::npos) << screen;
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "1") << "the cursor is shown again";
  }
}

// A dry run keeps standard output for its diff: redirected, the screen is
// drawn on the terminal all the same, and the file gets the diff alone.
TEST_F(ProgramTerminalTest, ADryRunDrawsItsScreenOnTheTerminalAndItsDiffAlone) {
  board.write("ul.log", testing::crlf({"Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  board.write("d/FILES/files.bbs", testing::crlf({"A.ZIP        An archive"}));
  TmuxSession tmux(
      columns, rows,
      gatedScript(board, scratch, "", "", "--dry-run >" + scratch.path("changes.diff").string()));
  scratch.write("go", "");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, firingUpRow.text); })) << tmux.text();
  expectRow(tmux.capture(columns, rows), 2, bannerRows[1].text, bannerRows[1].colour.number());
  endThePauses(tmux, scratch);
  EXPECT_EQ(scratch.read("status"), "0\n");
  const std::string diff = scratch.read("changes.diff");
  EXPECT_TRUE(diff.starts_with("--- " + board.path("d/FILES/files.bbs").string() + "\n")) << diff;
  EXPECT_NE(diff.find("+A.ZIP        [   0] Uploader: Ann on Dec-21-26 An archive"),
            std::string::npos)
      << diff;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), testing::crlf({"A.ZIP        An archive"}));
}

// The command line is read before the console takes the terminal: the
// answer to --help, or to an argument that is no option, reaches the
// terminal as plain lines, with no screen drawn and no mode changed.
TEST_F(ProgramTerminalTest, TheCommandLineAnswersBeforeTheTerminalIsTaken) {
  board.write("ul.log", testing::crlf({"Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  const std::string log = board.read("ul.log");
  const struct {
    const char* arguments;
    const char* shown;
    const char* status;
  } cases[] = {{"--help", "Usage: tagsmith [--batch] [--dry-run]", "0"},
               {"--bogus", "tagsmith: unknown argument '--bogus'", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Board watched;
    TmuxSession tmux(columns, rows, gatedScript(board, watched, "", "", c.arguments));
    tmux.copyOutputTo(watched.path("pane").string());
    watched.write("go", "");
    ASSERT_TRUE(waitFor([&] { return hasContent(watched, "status"); }, reaction)) << tmux.text();
    EXPECT_EQ(watched.read("status"), std::string(c.status) + "\n");
    const std::string pane = watched.read("pane");
    EXPECT_EQ(pane.find('\x1b'), std::string::npos) << pane;
    EXPECT_NE(pane.find(c.shown), std::string::npos) << pane;
    EXPECT_EQ(board.read("ul.log"), log);
  }
}

// A terminal that cannot place its cursor gets the plain lines of a
// redirected run, and still has its pauses ended by keys.  An uploader
// name that holds escape sequences is shown, not obeyed.
TEST_F(ProgramTerminalTest, ADumbTerminalGetsPlainLinesAndNoEscapeSequence) {
  for (const char* term : {"TERM=dumb", "-u TERM"}) {
    SCOPED_TRACE(term);
    board.write("ul.log", testing::crlf({"*Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00",
                                         "Eve\x1b]0;x\x07\x1b[2J UL D:\\FILES\\E.ZIP (1b), "
                                         "Dec-22-26 09:00:00"}));
    board.write("d/FILES/files.bbs", "E.ZIP        Eve's\r\n");
    Board watched;
    TmuxSession tmux(columns, rows, gatedScript(board, watched, term));
    tmux.copyOutputTo(watched.path("pane").string());
    watched.write("go", "");
    endThePauses(tmux, watched);
    EXPECT_EQ(watched.read("status"), "0\n");
    ASSERT_TRUE(waitFor([&] { return hasContent(watched, "pane"); }));
    const std::string pane = watched.read("pane");
    EXPECT_EQ(pane.find('\x1b'), std::string::npos) << pane;
    EXPECT_NE(pane.find(processingRow.text), std::string::npos) << pane;
    EXPECT_NE(pane.find(promptRow.text), std::string::npos) << pane;
    EXPECT_NE(pane.find("Uploader: Eve"), std::string::npos) << pane;
  }
}

TEST_F(ProgramTerminalTest, ADumbTerminalStillWaitsForAKeyAfterAFatalReport) {
  // No upload log: the fatal report at the loop's test.
  TmuxSession tmux(columns, rows, gatedScript(board, scratch, "TERM=dumb"));
  scratch.write("go", "");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, firingUpRow.text); })) << tmux.text();
  letThePauseStart();
  tmux.sendKeys("a");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, "Hit any key to return to system"); }))
      << tmux.text();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(scratch.exists("status")) << "the program did not wait for a key";
  tmux.sendKeys("z");
  ASSERT_TRUE(waitFor([&] { return hasContent(scratch, "status"); }, reaction)) << tmux.text();
  EXPECT_EQ(scratch.read("status"), "0\n");
}

// On a terminal larger than the model nothing of what stood there before
// the run is left beside or below the program's 80 by 25.
TEST_F(ProgramTerminalTest, ALargerTerminalIsClearedWhole) {
  constexpr int wideColumns = 100;
  constexpr int tallRows = 30;
  board.write("ul.log", testing::crlf({"*Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  std::string before;
  for (int row = 0; row < tallRows; ++row) before += std::string(wideColumns - 1, 'X') + "\\n";
  TmuxSession tmux(wideColumns, tallRows, gatedScript(board, scratch, "", before));
  scratch.write("go", "");
  const auto expectBlankOutside = [&](const char* when) {
    const PaneGrid pane = tmux.capture(wideColumns, tallRows);
    for (int row = 1; row <= tallRows; ++row) {
      const auto& cells = pane[static_cast<std::size_t>(row - 1)];
      for (std::size_t column = row <= rows ? columns : 0; column < cells.size(); ++column) {
        if (cells[column].glyph == " ") continue;
        ADD_FAILURE() << when << ": row " << row << " column " << column + 1 << " shows "
                      << cells[column].glyph;
        break;
      }
    }
  };
  ASSERT_TRUE(waitFor([&] { return shows(tmux, firingUpRow.text); })) << tmux.text();
  expectBlankOutside("opening screen");
  endThePauses(tmux, scratch);
  expectBlankOutside("closing notice");
  EXPECT_EQ(scratch.read("status"), "0\n");
}

}  // namespace
}  // namespace tagsmith
