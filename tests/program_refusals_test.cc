// Errors that say what happened.  A rename the host refuses is an access
// error and never "File already exists", the error the handler answers by
// deleting a file; a drive whose directory is not there is a path not
// found, not an access error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

const std::string line = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";

// An immutable file refuses to be renamed even to root (EPERM).
TEST(ProgramRefusals, AnImmutableUploadLogIsAnAccessErrorNotAnExistingFile) {
  Board board;
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));
  const std::string log = board.path("ul.log").string();
  if (std::system(("chattr +i '" + log + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "this file system keeps no immutable flag";
  }

  const RunResult run = runProgram(board);
  const int cleared = std::system(("chattr -i '" + log + "'").c_str());

  EXPECT_EQ(cleared, 0);
  EXPECT_TRUE(hasFatalReport(run.output, "Path/File access error")) << run.output;
  EXPECT_FALSE(hasFatalReport(run.output, "File already exists")) << run.output;
  EXPECT_EQ(board.read("ul.log"), crlf({line}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First"}));
}

TEST(ProgramRefusals, ADriveWhoseDirectoryIsNotThereIsAPathNotFound) {
  for (const bool plainFile : {false, true}) {
    SCOPED_TRACE(plainFile ? "a plain file" : "a missing directory");
    Board board;
    board.write("ul.log", crlf({line}));
    if (plainFile) board.write("d", "not a directory");

    const RunResult run = runProgram(board);

    EXPECT_TRUE(hasFatalReport(run.output, "Path not found")) << run.output;
    EXPECT_EQ(board.read("ul.log"), crlf({line}));
  }
}

}  // namespace
}  // namespace tagsmith::testing
