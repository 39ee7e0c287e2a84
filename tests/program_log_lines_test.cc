// Logs and file lists whose lines hold what the old reading rules took for
// something else: end-of-file marks inside the text, blank lines, lines
// without a date, lines at the longest a text can hold.  No line may be
// lost, and none may leave the next run stuck.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

const std::string annLine = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
const std::string taggedA = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";

TEST(ProgramLogLines, AMarkInsideTheTextIsCopiedAndOnlyTheMarksThatEndAFileAreDropped) {
  Board board;
  const std::string glyph = "B.ZIP        Arrow \x1a glyph";
  const std::string later = "*Ben UL D:\\FILES\\B.ZIP (10b), Dec-21-26 \x1a 11:00:00";
  board.write("ul.log", crlf({later, annLine}) + "\x1a\x1a");
  board.write("d/FILES/files.bbs", crlf({glyph, "A.ZIP        First", "C.ZIP  Third"}) + "\x1a");

  const RunResult run = runProgram(board);

  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({glyph, taggedA, "C.ZIP  Third"}));
  EXPECT_EQ(board.read("ul.log"), crlf({later, "*" + annLine}));
  // The next run still finds every line.
  ASSERT_EQ(runProgram(board).exitStatus, 0);
  EXPECT_EQ(board.read("ul.log"), crlf({later, "*" + annLine}));
}

TEST(ProgramLogLines, BlankLinesAreCarriedAsTheyAreAndNeverStopTheRun) {
  Board board;
  board.write("ul.log", crlf({"", annLine, "   ", "\t"}) + "\r\n");
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));

  const RunResult run = runProgram(board);

  ASSERT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedA}));
  EXPECT_EQ(board.read("ul.log"), crlf({"", "*" + annLine, "   ", "\t", ""}));
}

// Lines the pass must refuse before any file list changes: the run stops
// with the fatal report and leaves the log and the list as they were.
TEST(ProgramLogLines, ALineWithoutADateOrTooLongForItsMarkIsRefusedBeforeAnythingChanges) {
  const std::string tail = " UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"no comma after the size", "Ann UL D:\\FILES\\A.ZIP (10b) Dec-21-26 10:00:00"},
      {"a comma only in the name", "Roe, Ann UL D:\\FILES\\A.ZIP (10b) Dec-21-26"},
      {"a line its mark would make unreadable", std::string(32766 - tail.size(), 'N') + tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const std::string log = crlf({c.line});
    board.write("ul.log", log);
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));

    const RunResult run = runProgram(board);

    EXPECT_TRUE(endsWithFatalReport(run.output, "Illegal function call"));
    EXPECT_EQ(board.read("ul.log"), log);
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({"A.ZIP        First"}));
  }
}

TEST(ProgramLogLines, TheLongestMarkableLineIsMarkedAndReadBackByTheNextRun) {
  const std::string tail = " UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
  const std::string longest = std::string(32765 - tail.size(), 'N') + tail;
  Board board;
  board.write("ul.log", crlf({longest}));
  board.write("d/FILES/files.bbs", crlf({"B.ZIP        Other"}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + longest}));
  const RunResult again = runProgram(board);
  EXPECT_NE(again.output.find("    All done...."), std::string::npos);
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + longest}));
}

TEST(ProgramLogLines, AFileListLineTooLongForATextIsCopiedAsItIs) {
  Board board;
  const std::string overlong = "A.ZIP        " + std::string(70000, 'd');
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({overlong, "A.ZIP        First", std::string(32767, 'e')}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({overlong, taggedA, std::string(32767, 'e')}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine}));
}

}  // namespace
}  // namespace tagsmith::testing
