// Errors that say what happened.  A rename the host refuses is an access
// error and never "File already exists", the error the handler answers by
// deleting a file; a drive whose directory is not there is a path not
// found, not an access error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "one_upload.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

using oneUpload::logLine;
using oneUpload::taggedLine;

// An immutable file refuses to be renamed even to root (EPERM).
TEST(ProgramRefusals, AnImmutableUploadLogIsAnAccessErrorNotAnExistingFile) {
  Board board;
  oneUpload::write(board);
  const std::string log = board.path("ul.log").string();
  if (std::system(("chattr +i '" + log + "' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "this file system keeps no immutable flag";
  }

  const RunResult run = runProgram(board);
  const int cleared = std::system(("chattr -i '" + log + "'").c_str());

  EXPECT_EQ(cleared, 0);
  EXPECT_TRUE(hasFatalReport(run.output, "Path/File access error")) << run.output;
  EXPECT_FALSE(hasFatalReport(run.output, "File already exists")) << run.output;
  EXPECT_EQ(board.read("ul.log"), crlf({logLine}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
}

TEST(ProgramRefusals, ADriveWhoseDirectoryIsNotThereIsAPathNotFound) {
  for (const bool plainFile : {false, true}) {
    SCOPED_TRACE(plainFile ? "a plain file" : "a missing directory");
    Board board;
    board.write("ul.log", crlf({logLine}));
    if (plainFile) board.write("d", "not a directory");

    const RunResult run = runProgram(board);

    EXPECT_TRUE(hasFatalReport(run.output, "Path not found")) << run.output;
    EXPECT_EQ(board.read("ul.log"), crlf({logLine}));
  }
}

}  // namespace
}  // namespace tagsmith::testing
