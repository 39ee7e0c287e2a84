// The real program killed with SIGKILL at chosen moments, then run again to
// its end: the board must hold what one uninterrupted run leaves.  That is
// the promise to the sysop: every log line once, in order, marked; every
// upload tagged once; every file list present as files.bbs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "killed_program.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

constexpr int areas = 3;
constexpr int uploads = 150;

std::string fileName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.ZIP", n);
  return name;
}

std::string pathOf(int n) {
  return "D:\\AREA" + std::to_string(n % areas) + "\\" + fileName(n);
}

// A busy board: many uploads spread over a few directories, with processed
// lines among them, and now and then a file uploaded a second time.  The
// last area's list is a link to a list kept elsewhere, replaced where it
// lies.
void writeBusyBoard(const Board& board) {
  std::vector<std::string> log;
  std::vector<std::vector<std::string>> lists(areas);
  for (int n = 0; n < uploads; ++n) {
    const int area = n % areas;
    const std::string where = pathOf(n);
    if (n % 10 == 0) log.push_back("*Old UL " + where + " (5b), Dec-01-26 09:00:00");
    log.push_back("User" + std::to_string(n) + " UL " + where + " (10b), Dec-21-26 10:00:00");
    if (n % 25 == 24) {
      log.push_back("Again" + std::to_string(n) + " UL " + pathOf(n - 12) +
                    " (11b), Dec-22-26 10:00:00");
    }
    lists[area].push_back(fileName(n) + "     [   2] Description of upload " + std::to_string(n));
  }
  board.write("ul.log", crlf(log));
  for (int area = 0; area < areas; ++area) {
    lists[area].push_back("             A second line of the last description");
    const std::string list = "d/AREA" + std::to_string(area) + "/files.bbs";
    if (area + 1 < areas) {
      board.write(list, crlf(lists[area]));
      continue;
    }
    board.write("d/shared/area.bbs", crlf(lists[area]));
    std::filesystem::create_directories(board.path(list).parent_path());
    std::filesystem::create_symlink("../shared/area.bbs", board.path(list));
  }
}

// Every file of the board but the log backup, which holds whatever log the
// last run started from.
std::map<std::string, std::string> contents(const Board& board) {
  std::map<std::string, std::string> files;
  for (const std::string& name : board.files()) {
    if (name != "tgs.old") files[name] = board.read(name);
  }
  return files;
}

const std::map<std::string, std::string>& finishedBoard() {
  static const std::map<std::string, std::string> finished = [] {
    Board reference;
    writeBusyBoard(reference);
    runProgram(reference);
    return contents(reference);
  }();
  return finished;
}

TEST(ProgramKill, AnUncutRunLeavesEveryLineMarkedAndEveryUploadTaggedOnce) {
  const auto& finished = finishedBoard();
  ASSERT_TRUE(finished.contains("ul.log"));
  const std::string& log = finished.at("ul.log");
  EXPECT_EQ(occurrences(log, "\r\n*"), uploads + uploads / 10 + uploads / 25 - 1);
  EXPECT_EQ(occurrences(log, "*User42 UL D:\\AREA0\\F042.ZIP"), 1);
  EXPECT_EQ(occurrences(finished.at("d/AREA0/files.bbs"), "Uploader: User42 on Dec-21-26"), 1);
  EXPECT_EQ(occurrences(finished.at("d/AREA0/files.bbs"),
                        "F012.ZIP     [   0] Uploader: Again24 on Dec-22-26 Uploader: User12 on "
                        "Dec-21-26 Description of upload 12\r\n"),
            1);
  EXPECT_EQ(finished.size(), static_cast<std::size_t>(areas) + 1) << "no file left over";
}

TEST(ProgramKill, KilledRightAtItsStart) {
  Board board;
  writeBusyBoard(board);
  {
    KilledProgram program(board, true);
    EXPECT_TRUE(program.kill());
  }
  const RunResult again = runProgram(board);
  EXPECT_FALSE(hasFatalReport(again.output)) << again.output;
  EXPECT_EQ(contents(board), finishedBoard());
}

// The pass is over and the logs rotated; the program sits in a closing
// pause.  Nothing is left to recover.
TEST(ProgramKill, KilledInAPauseAfterThePass) {
  Board board;
  writeBusyBoard(board);
  {
    KilledProgram program(board, true);
    ASSERT_TRUE(program.waitForOutput("Processing Ul.log for new files"));
    program.stopKeys();
    ASSERT_TRUE(program.waitForOutput("    Shutting down TAGSMITH... please wait..."));
    EXPECT_TRUE(program.kill());
    EXPECT_NE(program.output().find("    All done...."), std::string::npos);
  }
  EXPECT_EQ(contents(board), finishedBoard());
  const RunResult again = runProgram(board);
  EXPECT_FALSE(hasFatalReport(again.output)) << again.output;
  EXPECT_EQ(contents(board), finishedBoard());
}

struct KillPoint {
  const char* text;  // the kill follows the output of this text ...
  int times;         // ... for the times-th time
};

// Killed during the pass, at the rotation, and a second time while the run
// after it recovers.
TEST(ProgramKill, KilledDuringThePassAndAgainWhileRecovering) {
  const struct {
    KillPoint first;
    KillPoint second;  // times 0: the run after completes
  } cases[] = {
      {{"    Found a new upload...", 1}, {"", 0}},
      {{"    Found a new upload...", 70}, {"", 0}},
      {{"    Writing a new files.bbs", 120}, {"    Found a new upload...", 5}},
      {{"    Creating a new files.bbs...", 40}, {"    Writing a new files.bbs", 30}},
      // The rotation takes so little time that the kill may come after it,
      // leaving no new upload for the run after: that one is stopped in its
      // pass, which every run has.
      {{"    Creating updated ul.log and backup tgs.old", 1},
       {"    Examining ul.log for new uploads", 1}},
  };
  for (const auto& c : cases) {
    const auto describe = [](const KillPoint& point) {
      return std::string("killed after \"") + point.text + "\" " + std::to_string(point.times) +
             " times";
    };
    SCOPED_TRACE(describe(c.first) + ", then " +
                 (c.second.times == 0 ? "a run to the end" : describe(c.second)));
    Board board;
    writeBusyBoard(board);
    for (const KillPoint& point : {c.first, c.second}) {
      if (point.times == 0) continue;
      KilledProgram program(board, true);
      // Keys only for the opening pause: a kill that comes late then still
      // finds the program waiting in a closing pause.
      ASSERT_TRUE(program.waitForOutput("Processing Ul.log for new files"));
      program.stopKeys();
      ASSERT_TRUE(program.waitForOutput(point.text, point.times)) << program.output();
      EXPECT_TRUE(program.kill()) << "the program ended before the kill";
    }
    const RunResult again = runProgram(board);
    EXPECT_FALSE(hasFatalReport(again.output)) << again.output;
    EXPECT_EQ(contents(board), finishedBoard());
  }
}

}  // namespace
}  // namespace tagsmith::testing
