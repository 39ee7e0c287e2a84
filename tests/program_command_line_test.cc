// The command line: --help and --version answer and touch nothing, an
// unknown argument is refused before anything happens, --batch tells the
// outcome by the exit status, and --dry-run changes nothing yet shows, as
// a diff, exactly what a real run then does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const Board& board) {
  Snapshot files;
  for (const std::string& name : board.files()) files[name] = board.read(name);
  return files;
}

// The same files with the same bytes; a file that differs is named, not
// shown, since a list may be hundreds of kilobytes.
void expectSameFiles(const Snapshot& got, const Snapshot& expected, const char* what) {
  for (const auto& [name, bytes] : expected) {
    const auto it = got.find(name);
    if (it == got.end()) {
      ADD_FAILURE() << what << ": " << name << " is missing";
    } else if (it->second != bytes) {
      ADD_FAILURE() << what << ": " << name << " differs";
    }
  }
  for (const auto& [name, bytes] : got) {
    if (!expected.contains(name)) ADD_FAILURE() << what << ": " << name << " is extra";
  }
}

// A board with a processed line, two new uploads and an upload whose list
// has no entry of it.
void writeBoard(const Board& board) {
  board.write("ul.log", crlf({"*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00",
                              "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00",
                              "Bob UL D:\\GAMES\\B.ZIP (20b), Dec-22-26 11:00:00",
                              "Cy UL D:\\GAMES\\NONE.ZIP (30b), Dec-23-26 12:00:00"}));
  board.write("tgs.old", crlf({"*Older UL D:\\FILES\\OLD.ZIP (1b), Nov-01-26 10:00:00"}));
  board.write("d/FILES/files.bbs", crlf({"OLD.ZIP      Old one", "A.ZIP        An archive"}));
  board.write("d/GAMES/files.bbs", "B.ZIP        A game\nC.ZIP        Another\n");
}

TEST(ProgramCommandLine, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
  const struct {
    const char* option;
    bool help;
  } cases[] = {{"--help", true}, {"-h", true}, {"--version", false}, {"-V", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Board board;
    writeBoard(board);
    const auto before = snapshot(board);
    const RunResult run = runWith(board, {c.option});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(snapshot(board), before);
    if (!c.help) {
      EXPECT_EQ(run.output, "tagsmith " TAGSMITH_VERSION "\n");
      continue;
    }
    EXPECT_TRUE(run.output.starts_with("Usage: tagsmith [--batch] [--dry-run] [--keep-going]\n"))
        << run.output;
    for (const char* told : {"TAGSMITH_DRIVE_", "TAGSMITH_DRIVE_D=/srv/bbs/files", "--batch",
                             "--dry-run", "--version", "man tagsmith"}) {
      EXPECT_NE(run.output.find(told), std::string::npos) << told;
    }
  }
}

TEST(ProgramCommandLine, AnUnknownArgumentIsRefusedWithStatusTwoAndNothingTouched) {
  const struct {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--bat"}, "--bat"},
      {{"-hV"}, "-hV"},
      {{"--batch", "x"}, "x"},
      {{""}, ""},
      {{"ul.log"}, "ul.log"},
      {{"--dry-run", "-v"}, "-v"},
      {{"\x1b[2J"}, "\\x1b[2J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    Board board;
    writeBoard(board);
    const auto before = snapshot(board);
    const RunResult run = runWith(board, c.args);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "tagsmith: unknown argument '" + c.shown + "'\nTry 'tagsmith --help'.\n");
    EXPECT_EQ(snapshot(board), before);
  }
}

// Without --batch every run ends with 0, as callers have always expected;
// with it the status is the outcome, and event lines take the screen's
// place (program_unattended_test.cc tells them line by line).
TEST(ProgramCommandLine, UnderBatchTheExitStatusTellsTheOutcome) {
  const struct {
    const char* what;
    bool fails;
    bool batch;
    int status;
  } cases[] = {{"done", false, false, 0},
               {"done, batch", false, true, 0},
               {"stopped", true, false, 0},
               {"stopped, batch", true, true, 1}};
  std::string plainErrors[2];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    writeBoard(board);
    if (c.fails) board.write("ul.log", crlf({"no upload line"}));
    const RunResult run =
        runWith(board, c.batch ? std::vector<std::string>{"--batch"} : std::vector<std::string>{});
    EXPECT_EQ(run.exitStatus, c.status);
    std::string errors = run.errors;
    errors.replace(errors.find(board.root().string()), board.root().string().size(), "ROOT");
    if (!c.batch) {
      plainErrors[c.fails] = errors;
      EXPECT_NE(run.output.find("Firing up TAGSMITH"), std::string::npos) << run.output;
    } else {
      EXPECT_EQ(errors, plainErrors[c.fails]) << "the same notices";
      EXPECT_NE(run.output.find("\nended: "), std::string::npos) << run.output;
      EXPECT_EQ(run.output.find("Firing up TAGSMITH"), std::string::npos) << run.output;
    }
  }
}

// A run that cannot start (here: its working directory is gone) reports
// so with the text alone.  A dry run's standard output is its diff: the
// text goes to standard error there, and the status is not the 0 of an
// empty diff.
TEST(ProgramCommandLine, ADryRunThatCannotStartMakesNoDiffOfItsFailure) {
  const std::string report = "\r\nError during run-time initialization\r\n";
  const struct {
    const char* args;
    std::string output;
    std::string errors;
    int status;
  } cases[] = {{"", report, "", 0},
               {"--batch", report, "", 1},
               {"--dry-run", "", report, 1},
               {"--dry-run --batch", "", report, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Board board;
    writeBoard(board);
    const std::filesystem::path gone = board.path("gone");
    std::filesystem::create_directory(gone);
    const std::string out = board.path("out").string();
    const std::string err = board.path("err").string();
    const std::string command = "cd '" + gone.string() + "' && rmdir '" + gone.string() +
                                "' && exec '" + TAGSMITH_BINARY + "' " + c.args + " >'" + out +
                                "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(board.read("out"), c.output);
    EXPECT_EQ(board.read("err"), c.errors);
  }
}

// The number of leading components of the board's root, for patch -p.
std::string stripCount(const Board& board) {
  const std::string root = board.root().string();
  return std::to_string(std::count(root.begin(), root.end(), '/') + 1);
}

// Runs the program with --dry-run (and --batch when asked) over the board,
// expects every file unchanged, then runs it for real and expects the dry
// run's diff, applied to a copy of the board as it was, to give the board
// as the real run left it.  Gives the diff.
std::string expectDryRunIsRealRun(const Board& board, bool batch, int status) {
  const auto before = snapshot(board);
  std::vector<std::string> args = {"--dry-run"};
  if (batch) args.push_back("--batch");
  const RunResult dry = runWith(board, args);
  EXPECT_EQ(dry.exitStatus, status);
  expectSameFiles(snapshot(board), before, "every file byte for byte unchanged");

  // Standard output is the diff's alone: with no terminal to draw on, the
  // screen is left out.
  std::string diff = dry.output;
  EXPECT_TRUE(diff.starts_with("--- ")) << diff;

  const RunResult real =
      runWith(board, batch ? std::vector<std::string>{"--batch"} : std::vector<std::string>{});
  EXPECT_EQ(real.exitStatus, status);
  // Under --batch the dry run's event lines are on standard error, before
  // the notices; only the seconds differ.
  const std::string events = batch ? real.output : "";
  EXPECT_EQ(withoutSeconds(dry.errors), withoutSeconds(events + real.errors))
      << "the same events and notices";
  Board copy;
  for (const auto& [name, bytes] : before) copy.write(name, bytes);
  copy.write("change.diff", diff);
  const std::string command = "patch -s --fuzz=0 -d '" + copy.root().string() + "' -p" +
                              stripCount(board) + " -i change.diff";
  EXPECT_EQ(std::system(command.c_str()), 0) << diff;
  std::filesystem::remove(copy.path("change.diff"));
  expectSameFiles(snapshot(copy), snapshot(board), "the diff applied against the real run");
  return diff;
}

bool havePatch() {
  return std::system("patch --version >/dev/null 2>&1") == 0;
}

TEST(ProgramCommandLine, ADryRunTouchesNothingAndItsDiffIsWhatARealRunDoes) {
  if (!havePatch()) GTEST_SKIP() << "no patch";
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "--dry-run --batch" : "--dry-run");
    Board board;
    writeBoard(board);
    const std::string diff = expectDryRunIsRealRun(board, batch, 0);
    for (const char* file : {"ul.log", "tgs.old", "d/FILES/files.bbs", "d/GAMES/files.bbs"}) {
      EXPECT_NE(diff.find("--- " + board.path(file).string() + "\n"), std::string::npos) << file;
      EXPECT_NE(diff.find("+++ " + board.path(file).string() + "\n"), std::string::npos) << file;
    }
    EXPECT_EQ(diff.find("tgs.log"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("filesa.bbs"), std::string::npos) << diff;
  }
}

// The name that begins the entry nearest the middle of a list.
std::string middleEntry(const std::string& list) {
  for (std::size_t at = list.find('\n', list.size() / 2); at != std::string::npos;
       at = list.find('\n', at + 1)) {
    const char first = at + 1 < list.size() ? list[at + 1] : ' ';
    if (first != ' ' && first != '\r' && first != '\n' && first != '\t') {
      return list.substr(at + 1, list.find_first_of(" \t\r\n", at + 1) - at - 1);
    }
  }
  return "";
}

// Lists as boards keep them (the real ones found in the wild, one with CR
// alone, one whose last line has no line end) and a run that stops half
// way on a fatal report: the diff still tells exactly what the run does.
TEST(ProgramCommandLine, ADryRunOverRealListsAndAStoppedRunIsWhatARealRunDoes) {
  if (!havePatch()) GTEST_SKIP() << "no patch";
  Board board;
  std::vector<std::string> log;
  for (const char* name : {"bfds-files.bbs", "superhackerdocs-files.bbs"}) {
    const std::filesystem::path fixture = std::filesystem::path(TAGSMITH_FIXTURES) / "real" / name;
    if (!std::filesystem::exists(fixture)) continue;
    const std::string area = std::string(name).substr(0, 4);
    std::ifstream in(fixture, std::ios::binary);
    const std::string list{std::istreambuf_iterator<char>(in), {}};
    board.write("d/" + area + "/files.bbs", list);
    log.push_back("Ann UL D:\\" + area + "\\" + middleEntry(list) + " (1b), Dec-21-26 10:00:00");
  }
  board.write("d/CR/files.bbs", "X.ZIP        Ex\rY.ZIP        Why\r");
  board.write("d/OPEN/files.bbs", "P.ZIP        Pea\r\nQ.ZIP        Queue");
  log.push_back("Bob UL D:\\CR\\Y.ZIP (2b), Dec-22-26 11:00:00");
  log.push_back("Cy UL D:\\OPEN\\Q.ZIP (3b), Dec-23-26 12:00:00");
  board.write("ul.log", crlf(log));
  {
    SCOPED_TRACE("whole run");
    const std::string diff = expectDryRunIsRealRun(board, true, 0);
    for (std::size_t line = 0; line < log.size(); ++line) {
      const std::string uploader = log[line].substr(0, log[line].find(' '));
      EXPECT_NE(diff.find("Uploader: " + uploader + " on"), std::string::npos) << log[line];
    }
  }

  log.push_back("Dee UL D:\\OPEN\\P.ZIP (4b), Dec-24-26 13:00:00");
  log.push_back("no upload line");
  board.write("ul.log", crlf(log));
  SCOPED_TRACE("stopped on a fatal report");
  const std::string diff = expectDryRunIsRealRun(board, true, 1);
  EXPECT_NE(diff.find("+++ " + board.path("tgs.log").string() + "\n"), std::string::npos) << diff;
}

}  // namespace
}  // namespace tagsmith::testing
