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
