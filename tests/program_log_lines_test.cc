// Logs and file lists whose lines hold what the old reading rules took for
// something else: end-of-file marks inside the text, blank lines, lines
// without a date, lines at the longest a text can hold.  No line may be
// lost, and none may leave the next run stuck.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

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

}  // namespace
}  // namespace tagsmith::testing
