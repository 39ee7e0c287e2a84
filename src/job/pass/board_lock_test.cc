// The board's lock and the upload directories' locks as the job takes them:
// a busy board ends the run before any file is touched, a file system
// without locks lets the run go on and says so, and a lock that fails for
// another reason stops the run like any access error.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "testing/fatal_report.h"
#include "testing/job_harness.h"

namespace tagsmith {
namespace {

void writeBoard(MemoryFileSystem& fs) {
  fs.putFile("/board/ul.log", crlfLines({"Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  fs.putFile("/board/d/FILES/files.bbs", crlfLines({"A.ZIP        First"}));
}

TEST(BoardLockTest, ABusyBoardEndsTheRunBeforeAnyFileIsTouched) {
  JobHarness harness;
  writeBoard(harness.fs);
  harness.fs.setLockedByOther("/board", true);
  const auto before = harness.fs.files();
  const auto mutations = harness.fs.mutations();

  const std::string output = harness.run();

  EXPECT_EQ(harness.fs.files(), before);
  EXPECT_EQ(harness.fs.mutations(), mutations);
  EXPECT_EQ(output.find("Deletion of tgs.old"), std::string::npos) << output;
  EXPECT_EQ(harness.errors,
            "tagsmith: /board: the board is busy with another run; this run touched no file\n");
  EXPECT_EQ(harness.fs.openHandles(), 0);
}

TEST(BoardLockTest, WithoutLocksTheRunGoesOnAndSaysSoOncePerDirectory) {
  for (const int errnoValue : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(errnoValue);
    JobHarness harness;
    writeBoard(harness.fs);
    for (int nth = 1; nth <= 3; ++nth) harness.fs.failCall(FsOp::lockDirectory, nth, errnoValue);

    const std::string output = harness.run();

    EXPECT_NE(output.find("    All done...."), std::string::npos) << output;
    EXPECT_EQ(harness.file("/board/d/FILES/files.bbs"),
              crlfLines({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First"}));
    EXPECT_EQ(harness.errors,
              "tagsmith: /board: the file system keeps no locks; the run goes on unguarded\n"
              "tagsmith: /board/d/FILES: the file system keeps no locks; the run goes on "
              "unguarded\n");
  }
}

TEST(BoardLockTest, ALockThatFailsOtherwiseStopsTheRun) {
  // The first lock is the board's, the second the upload directory's.
  for (const int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    JobHarness harness;
    writeBoard(harness.fs);
    harness.fs.failCall(FsOp::lockDirectory, nth, EIO);

    const std::string output = harness.run();

    EXPECT_TRUE(hasFatalReport(output, "Path/File access error")) << output;
    EXPECT_EQ(harness.file("/board/d/FILES/files.bbs"), crlfLines({"A.ZIP        First"}));
    EXPECT_EQ(harness.fs.openHandles(), 0);
  }
}

}  // namespace
}  // namespace tagsmith
