// The one wiring of the program: how a run ends for the shell, and that it
// keeps its hands off what it does not own.
#include "job/program.h"

#include <gtest/gtest.h>

#include "testing/fault_board.h"
#include "testing/screen_harness.h"

namespace tagsmith {
namespace {

TEST(ProgramTest, ANormalEndAndAFatalReportBothEndWithStatusZero) {
  JobHarness normal;
  writeFaultBoard(normal.fs);
  EXPECT_FALSE(endsWithFatalReport(normal.run()));
  EXPECT_EQ(normal.exitStatus, 0);

  JobHarness fatal;
  writeFaultBoard(fatal.fs);
  fatal.fs.failCall(FsOp::writeAt, 1, EIO);
  EXPECT_TRUE(endsWithFatalReport(fatal.run()));
  EXPECT_EQ(fatal.exitStatus, 0);

  JobHarness onScreen;
  writeFaultBoard(onScreen.fs);
  EXPECT_EQ(runOnScreen(onScreen).exitStatus, 0);
}

// Nobody can press a key for a run under --batch: its pauses take no time,
// and its exit status tells a fatal report from a run that was done.
TEST(ProgramTest, UnderBatchNoPauseWaitsAndAFatalReportEndsWithStatusOne) {
  const struct {
    bool batch;
    bool fails;
    int status;
  } cases[] = {
      {false, false, 0}, {false, true, 0}, {true, false, doneStatus}, {true, true, stoppedStatus}};
  for (const auto& c : cases) {
    JobHarness harness;
    harness.batch = c.batch;
    writeFaultBoard(harness.fs);
    if (c.fails) harness.fs.failCall(FsOp::writeAt, 1, EIO);
    const std::string output = harness.run();
    EXPECT_EQ(endsWithFatalReport(output), c.fails);
    EXPECT_EQ(harness.exitStatus, c.status) << c.batch << c.fails;
    EXPECT_EQ(harness.waited == Clock::Duration::zero(), c.batch) << c.batch << c.fails;
  }
}

// A power cut in the middle of a run is thrown from the disk; the program
// must not swallow it, or the sweeps would see a run that never stopped.
TEST(ProgramTest, WhatItDoesNotOwnPassesThrough) {
  struct PowerFails {};
  JobHarness harness;
  writeFaultBoard(harness.fs);
  harness.fs.afterMutation(2, [] { throw PowerFails{}; });
  EXPECT_THROW(harness.run(), PowerFails);
  EXPECT_EQ(harness.fs.mutations(), 2) << "nothing changed after the cut";
}

}  // namespace
}  // namespace tagsmith
