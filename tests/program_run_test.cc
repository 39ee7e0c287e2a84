// Whole runs that end normally: the worked example, the exact output of a
// run, and logs of processed lines only.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

// Checks runs that reach their normal end, by what they print and by the files they leave. A case
// writes ul.log and, where needed, a list or an older tgs.old, then runs the program and compares
// bytes. An unstarred upload line tags its list entries and gains a star, a starred one is passed
// over, and the log as it was before the run becomes tgs.old.
const std::string janeLine = "Jane Roe UL D:\\BBS\\UPLOADS\\NEWSDEMO.ZIP (512), 14 Mar 93 21:07";
// The parentheses matter: braces would make a string of two characters, with the values 80 and
// '-'.
const std::string rule(80, '-');

// Binary mode keeps the carriage returns for an exact comparison. A file that cannot be opened
// gives an empty string, which then shows as a mismatch.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(TAGSMITH_GOLDEN) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ProgramRun, TagsTheWorkedExampleAndRotatesTheLogs) {
  Board board;
  board.write("ul.log", crlf({janeLine}));
  // Names match whatever their case, both matching entries are tagged, and their [  12] becomes [
  // 0].
  board.write("d/BBS/UPLOADS/files.bbs",
              crlf({"NEWSDEMO.ZIP [  12] News reader demo", "newsdemo.zip [  12] News reader demo",
                    "OTHER.ZIP    [   1] Something else"}));

  const RunResult run = runProgram(board);

  // Status 0 alone proves little, as a run without --batch also ends with 0 when the board is
  // busy; the file checks below carry the proof.
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(board.read("d/BBS/UPLOADS/files.bbs"),
            crlf({"NEWSDEMO.ZIP [   0] Uploader: Jane Roe on 14 Mar 93 News reader demo",
                  "newsdemo.zip [   0] Uploader: Jane Roe on 14 Mar 93 News reader demo",
                  "OTHER.ZIP    [   1] Something else"}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + janeLine}));
  EXPECT_EQ(board.read("tgs.old"), crlf({janeLine}));
  EXPECT_EQ(board.files(),
            (std::vector<std::string>{"d/BBS/UPLOADS/files.bbs", "tgs.old", "ul.log"}));
}

TEST(ProgramRun, RedirectedOutputOfAWholeRunIsExact) {
  Board board;
  board.write("ul.log",
              crlf({"*Ann Archer UL D:\\UP\\OLD.ZIP (5b), Dec-01-26 10:00:00", janeLine}));
  board.write("d/BBS/UPLOADS/FILES.BBS", crlf({"NEWSDEMO.ZIP [  12] News reader demo"}));

  const RunResult run = runProgram(board);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, golden("worked_example.out"));
}

TEST(ProgramRun, ProcessedLinesOnlyGiveDotsAndTheSameLog) {
  Board board;
  std::vector<std::string> lines;
  // 100 lines make one full row of 80 dots and 20 more; the message of 46 characters then ends at
  // 66, inside the row.
  for (int n = 0; n < 100; ++n)
    lines.push_back("*Someone UL C:\\UP\\F" + std::to_string(n) + ".ZIP");
  board.write("ul.log", crlf(lines));
  // The previous backup holds nothing the log lacks, so it goes.
  board.write("tgs.old", "Someone UL C:\\UP\\F0.ZIP\r\n");

  const RunResult run = runProgram(board);

  EXPECT_EQ(run.exitStatus, 0);
  // The 81st dot no longer fits on its line; the message fits after the
  // last 20.
  EXPECT_NE(run.output.find(rule + "\r\n" + std::string(80, '.') + "\r\n" + std::string(20, '.') +
                            "    Creating updated ul.log and backup tgs.old\r\n"),
            std::string::npos);
  EXPECT_EQ(run.output.find("Found a new upload"), std::string::npos);
  EXPECT_EQ(board.read("ul.log"), crlf(lines));
  EXPECT_EQ(board.read("tgs.old"), crlf(lines));
}

TEST(ProgramRun, AShortRowOfDotsIsFollowedByTheMessageOnTheSameLine) {
  Board board;
  // The star alone makes a line processed; what follows it need not look like an upload.
  board.write("ul.log", crlf({"*a", "*b", "*c"}));

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("\r\n...    Creating updated ul.log and backup tgs.old\r\n"),
            std::string::npos);
}

TEST(ProgramRun, LogReadRulesShowInTheNewLog) {
  Board board;
  // A NUL byte vanishes, a last line without a line end gets one, and the
  // end-of-file marks that end the file are not carried.
  const std::string log("*one\r\n*t\0wo\r\n*three\x1a\x1a", 19);
  board.write("ul.log", log);

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  EXPECT_EQ(board.read("ul.log"), crlf({"*one", "*two", "*three"}));
  // The backup is the old log byte for byte, its NUL included; only the new ul.log is changed by
  // the read rules.
  EXPECT_EQ(board.read("tgs.old"), log);
}

TEST(ProgramRun, RunningTwiceChangesNothingButTheBackup) {
  Board board;
  board.write("ul.log", crlf({janeLine}));
  board.write("d/BBS/UPLOADS/files.bbs", crlf({"NEWSDEMO.ZIP [  12] News reader demo"}));
  ASSERT_EQ(runProgram(board).exitStatus, 0);
  const std::string list = board.read("d/BBS/UPLOADS/files.bbs");
  const std::string log = board.read("ul.log");

  const RunResult second = runProgram(board);

  EXPECT_EQ(second.exitStatus, 0);
  EXPECT_EQ(board.read("d/BBS/UPLOADS/files.bbs"), list);
  EXPECT_EQ(board.read("ul.log"), log);
  // The first run's backup held the unstarred line; the second run replaces it with the log it
  // read, starred by then.
  EXPECT_EQ(board.read("tgs.old"), log);
  EXPECT_EQ(second.output.find("Found a new upload"), std::string::npos);
}

}  // namespace
}  // namespace tagsmith::testing
