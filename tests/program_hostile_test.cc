// Uploader names a caller can type and the board will log: terminal
// escapes, NUL, control and 8-bit bytes, names far longer than any screen,
// shell and format metacharacters.  They reach the file list and the new
// upload log byte for byte (less the NULs the line reader drops), reach
// the redirected output as the console's rules say, and run nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

const std::string tail = " UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";

std::string withoutNul(std::string bytes) {
  std::erase(bytes, '\0');
  return bytes;
}

TEST(ProgramHostileNames, EveryByteOfANameReachesTheFilesAndNothingRuns) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"terminal escapes", "\x1b[2J\x1b[31mMallory\x1b]0;owned\x07\x1b[0m"},
      {"a NUL", std::string("Ann\0Nul", 7)},
      {"control bytes", "\x01\x02\x08\t\x0b\x0c\x7f Ctl"},
      {"8-bit bytes", "Jos\xe9 M\xfcller \xff\x80\x9b"},
      {"a very long name", std::string(1000, 'W')},
      // An end-of-file mark inside a line is a glyph like any other.
      {"an end-of-file mark",
       "Ev\x1a"
       "e"},
      // No "(": the first one of the line must be the one before the size.
      {"shell and format characters", "$HOME; `touch pwned` | sh > x & %s%n%x%d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({c.name + tail}));
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));

    const RunResult run = runProgram(board);

    const std::string shown = withoutNul(c.name);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(board.read("d/FILES/files.bbs"),
              crlf({"A.ZIP        [   0] Uploader: " + shown + " on Dec-21-26 First"}));
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + shown + tail}));
    // Redirected, the console writes each byte as it is, a NUL left out.
    EXPECT_NE(run.output.find("\r\n     Uploader: " + shown + " on Dec-21-26\r\n"),
              std::string::npos);
    EXPECT_NE(run.output.find("    All done...."), std::string::npos);
    EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
  }
}

// A line past the longest text cannot be read: the run stops with the
// fatal report and leaves the upload log as the board wrote it.
TEST(ProgramHostileNames, AnOverlongLineInTheLogStopsTheRunAndKeepsTheLog) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"a line past the longest text", std::string(33000, 'L')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const std::string first = "Ann UL D:\\FILES\\B.ZIP (10b), Dec-21-26 09:00:00";
    const std::string log = crlf({first, c.name + tail});
    board.write("ul.log", log);
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));

    const RunResult run = runProgram(board);

    EXPECT_TRUE(endsWithFatalReport(run.output, "Illegal function call")) << run.output;
    EXPECT_EQ(board.read("ul.log"), log);
    EXPECT_EQ(
        board.read("d/FILES/files.bbs"),
        crlf({"A.ZIP        First", "B.ZIP        [   0] Uploader: Ann on Dec-21-26 Second"}));
  }
}

}  // namespace
}  // namespace tagsmith::testing
