// What the sysop is told on standard error once the screen is given back:
// the file each problem concerns, by its DOS name and its host path, or
// the log line that could not be read, by its number.  The screen and the
// redirected output stay as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

std::string uploadInto(const std::string& directory) {
  return "Ann UL D:\\" + directory + "\\A.ZIP (10b), Dec-21-26 10:00:00";
}

TEST(ProgramDiagnostics, EachProblemIsNamedOnStandardErrorByItsFile) {
  const struct {
    const char* what;
    std::vector<std::string> log;
    const char* report;  // the fatal report's text on standard output
    std::string notice;  // standard error, with ROOT for the board's root
  } cases[] = {
      {"a log line that is no upload line, with a control byte and a byte of no UTF-8",
       {uploadInto("FILES"), "Bob sent \x01 M\xfcller"},
       "Illegal function call",
       "tagsmith: ROOT/ul.log: line 2 is not an upload line: Bob sent \\x01 M\\xfcller\n"},
      {"an upload directory that does not exist",
       {uploadInto("NOPE")},
       "Path not found",
       "tagsmith: D:\\NOPE\\FILES.BBS (ROOT/d): Path not found\n"},
      {"an upload directory without its list",
       {uploadInto("EMPTY")},
       "Bad file name or number",
       "tagsmith: D:\\EMPTY\\FILES.BBS (ROOT/d/EMPTY/files.bbs): File not found\n"},
      {"a list that is a directory",
       {uploadInto("ODD")},
       "Path/File access error",
       "tagsmith: D:\\ODD\\FILES.BBS (ROOT/d/ODD/files.bbs): Path/File access error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf(c.log));
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        An archive"}));
    std::filesystem::create_directories(board.path("d/EMPTY"));
    std::filesystem::create_directories(board.path("d/ODD/files.bbs"));

    const RunResult run = runProgram(board);

    EXPECT_EQ(run.exitStatus, 0);
    std::string notice = c.notice;
    notice.replace(notice.find("ROOT"), 4, board.root().string());
    EXPECT_EQ(run.errors, notice);
    EXPECT_NE(run.output.find(std::string("\r\n") + c.report + " in line 0 of module TAGSMITH"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("tagsmith:"), std::string::npos) << "nothing of it on the screen";
    EXPECT_EQ(run.output.find(board.root().string()), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace tagsmith::testing
