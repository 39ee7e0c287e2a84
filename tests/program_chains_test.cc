// Runs that meet a missing or locked file: the warnings, the recoveries and
// the fatal report, and what each leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

// Ends in four bells, where a normal run's closing screen rings one, so a count of bells in the
// output shows whether the warning was printed.
const std::string warning =
    "Filesa.bbs not found. No backup has been made.\r\nCheck your files.bbs directories.\r\n"
    "\a\a\a\a";

int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // Moves on by one character, not by the needle's length, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// One log line without the leading "*" that marks a handled upload, so a run takes it as new. Its
// D:\FILES is the board's d/FILES.
std::string upload(const std::string& who, const std::string& file) {
  return who + " UL D:\\FILES\\" + file + " (100b), Dec-21-26 10:00:00";
}

TEST(ProgramChains, NoUploadLogWarnsThenEndsWithBadFileNameOrNumber) {
  Board board;
  board.write("tgs.old", "old backup\r\n");

  const RunResult run = runProgram(board);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find(std::string(80, '-') + "\r\n" + warning), std::string::npos);
  EXPECT_TRUE(endsWithFatalReport(run.output, "Bad file name or number")) << run.output;
  // The backup is deleted, as it always is: a sysop who removed the
  // upload log never gets its lines back from the backup.
  EXPECT_EQ(board.files(), std::vector<std::string>{});
}

TEST(ProgramChains, NoFileListWarnsThenEndsAndLeavesAnEmptyNewList) {
  Board board;
  board.write("ul.log", crlf({upload("Ann", "A.ZIP")}));
  std::filesystem::create_directories(board.path("d/FILES"));

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find(warning + "    looking...\r\n"), std::string::npos) << run.output;
  EXPECT_TRUE(endsWithFatalReport(run.output, "Bad file name or number")) << run.output;
  EXPECT_EQ(board.read("d/FILES/filesa.bbs"), "");
  EXPECT_EQ(board.read("ul.log"), crlf({upload("Ann", "A.ZIP")}));
}

TEST(ProgramChains, ReadOnlyFileListEndsWithAccessErrorAndKeepsBothLists) {
  Board board;
  board.write("ul.log", crlf({upload("Ann", "A.ZIP")}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        [   2] First"}));
  chmod(board.path("d/FILES/files.bbs").c_str(), 0444);

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("    Creating a new files.bbs...\r\n    Writing a new files.bbs\r\n"),
            std::string::npos);
  EXPECT_TRUE(endsWithFatalReport(run.output, "Path/File access error")) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({"A.ZIP        [   2] First"}));
  EXPECT_EQ(board.read("d/FILES/filesa.bbs"),
            crlf({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First"}));
}

TEST(ProgramChains, EmptyUploadLogWarnsAndEndsNormally) {
  // A log of no bytes and one of only 0x1a, the DOS end-of-file character, both count as having no
  // lines.
  for (const std::string& log : {std::string(), std::string("\x1a\x1a")}) {
    Board board;
    board.write("ul.log", log);

    const RunResult run = runProgram(board);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.output.find("    Creating updated ul.log and backup tgs.old\r\n" + warning),
              std::string::npos);
    EXPECT_NE(run.output.find("Press any key or wait 10 seconds to continue...\r\n"),
              std::string::npos);
    EXPECT_FALSE(board.exists("ul.log"));
    // The backup keeps the log's exact bytes, the 0x1a ones included.
    EXPECT_EQ(board.read("tgs.old"), log);
  }
}

TEST(ProgramChains, ThreeUploadsEachRecoverTheirRenameOnce) {
  Board board;
  board.write("ul.log",
              crlf({upload("Ann", "A.ZIP"), upload("Ben", "B.ZIP"), upload("Cy", "C.ZIP")}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        [   2] First", "B.ZIP        [   3] Second",
                                         "C.ZIP        [   4] Third"}));

  const RunResult run = runProgram(board);

  // All three uploads name the same list, yet it is rewritten once for each of them, not once for
  // the run.
  EXPECT_EQ(count(run.output, "    Creating a new files.bbs...\r\n    Writing a new files.bbs\r\n"),
            3);
  // One bell: the closing screen's.  No warning beeps.
  EXPECT_EQ(count(run.output, "\a"), 1);
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First",
                  "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second",
                  "C.ZIP        [   0] Uploader: Cy on Dec-21-26 Third"}));
  EXPECT_FALSE(board.exists("d/FILES/filesa.bbs"));
}

TEST(ProgramChains, AnUnparsableNewLineEndsWithIllegalFunctionCall) {
  for (const std::string& bad :
       {std::string("Ann UL D:\\FILES\\A.ZIP (10b) no date"), std::string("no marker here"),
        std::string("UL at the start (x), date")}) {
    Board board;
    board.write("ul.log", crlf({"*done", bad, upload("Ann", "A.ZIP")}));

    const RunResult run = runProgram(board);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(endsWithFatalReport(run.output, "Illegal function call")) << bad << run.output;
    EXPECT_EQ(run.output.find("Filesa.bbs not found"), std::string::npos);
    EXPECT_EQ(board.read("ul.log"), crlf({"*done", bad, upload("Ann", "A.ZIP")}));
  }
}

TEST(ProgramChains, AMissingDirectoryIsPathNotFound) {
  Board board;
  board.write("ul.log", crlf({upload("Ann", "A.ZIP")}));
  std::filesystem::create_directories(board.path("d"));

  const RunResult run = runProgram(board);

  EXPECT_TRUE(endsWithFatalReport(run.output, "Path not found")) << run.output;
}

}  // namespace
}  // namespace tagsmith::testing
