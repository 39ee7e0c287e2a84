// The upload log changed by someone else while a run reads it: emptied
// and written anew where it is (a rotation that copies and empties it),
// saved by an editor through a new file, or moved away while the board
// starts a new one.  The run never reads the middle of a line as a line,
// never puts its marked copy of the log it read in place of the log that
// is there now, and stops: nothing the board logs meanwhile is lost, and
// no line the sysop removed comes back.
#include <gtest/gtest.h>

#include <string>

#include "board_shim.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

const std::string oldLine = "*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00";
const std::string annLine = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
const std::string taggedA = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";
// Longer than the whole log the run read: read from where that log ended,
// it would give the middle of this line.
const std::string benName = "Ben " + std::string(120, 'b');
const std::string benLine = benName + " UL D:\\FILES\\B.ZIP (10b), Dec-21-26 11:00:00";

TEST(ProgramChangedLog, ALogChangedWhileARunReadsItIsLeftAndItsNewLinesHandled) {
  const struct {
    const char* moment;
    std::string leftAsLog;
    std::string nextLog;
  } cases[] = {
      {"log-emptied", crlf({benLine}), crlf({"*" + benLine})},
      {"log-edited", crlf({oldLine, benLine}), crlf({oldLine, "*" + benLine})},
      {"log-moved", crlf({benLine}), crlf({"*" + benLine})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    Board board;
    board.write("ul.log", crlf({oldLine, annLine}));
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
    RunOptions options;
    options.args = {"--batch"};
    options.drives = withBoardShim(board, {{"BOARD_SHIM_AT", c.moment},
                                           {"BOARD_SHIM_LOG", board.path("ul.log").string()},
                                           {"BOARD_SHIM_LINE", benLine}});

    const RunResult changed = runProgram(board, options);

    EXPECT_EQ(changed.exitStatus, 1) << changed.output;
    EXPECT_EQ(board.read("ul.log"), c.leftAsLog);
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedA, "B.ZIP        Second"}));
    EXPECT_NE(changed.errors.find(board.path("ul.log").string()), std::string::npos)
        << changed.errors;
    EXPECT_NE(changed.errors.find("while this run read it; left as it is, and this run stops"),
              std::string::npos)
        << changed.errors;

    const RunResult next = runWith(board, {"--batch"});

    EXPECT_EQ(next.exitStatus, 0) << next.output;
    EXPECT_EQ(board.read("ul.log"), c.nextLog);
    if (std::string(c.moment) == "log-moved") {
      EXPECT_EQ(board.read("ul.log.1"), crlf({oldLine, annLine}));
    }
    // What the stopped run made of the log it read is its own, kept aside.
    EXPECT_NE(next.errors.find(board.path("tgs.001").string()), std::string::npos) << next.errors;
    EXPECT_EQ(board.read("d/FILES/files.bbs"),
              crlf({taggedA, "B.ZIP        [   0] Uploader: " + benName + " on Dec-21-26 Second"}));
  }
}

}  // namespace
}  // namespace tagsmith::testing
