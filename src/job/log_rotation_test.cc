// What a run makes of the files an interrupted run, or a board that kept
// writing, left behind.
#include "job/log_rotation.h"

#include <gtest/gtest.h>

#include "testing/job_harness.h"

namespace tagsmith {
namespace {

const std::string ann = "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00";
const std::string ben = "Ben UL D:\\FILES\\B.ZIP (1b), Dec-21-26 11:00:00";
const std::string eve = "Eve UL D:\\FILES\\E.ZIP (1b), Dec-22-26 09:00:00";
const std::string old = "*Old UL D:\\FILES\\O.ZIP (1b), Dec-01-26 10:00:00";

const std::string taggedList = crlfLines({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First",
                                          "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second",
                                          "E.ZIP        [   0] Uploader: Eve on Dec-22-26 Third"});

class LogRotationTest : public ::testing::Test {
 protected:
  LogRotationTest() {
    harness.fs.putFile(
        "/board/d/FILES/files.bbs",
        crlfLines({"A.ZIP        First", "B.ZIP        Second", "E.ZIP        Third"}));
  }

  // Runs once and checks that the run ended normally.
  void runToTheEnd() {
    const std::string output = harness.run();
    ASSERT_EQ(output.find(" in line 0 of module TAGSMITH"), std::string::npos) << output;
    ASSERT_EQ(output.find("Filesa.bbs not found"), std::string::npos) << output;
  }

  JobHarness harness;
};

TEST_F(LogRotationTest, AStaleTemporaryLogIsDropped) {
  harness.fs.putFile("/board/ul.log", crlfLines({old, ann, ben}));
  // A pass cut short after two lines, the second one torn.
  harness.fs.putFile("/board/tgs.log", crlfLines({old}) + "*Ann UL D:\\FI");

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann, "*" + ben}));
  EXPECT_FALSE(harness.exists("/board/tgs.log"));
}

TEST_F(LogRotationTest, ARotationCutShortBetweenItsRenamesIsCompleted) {
  harness.fs.putFile("/board/tgs.old", crlfLines({old, ann}));
  harness.fs.putFile("/board/tgs.log", crlfLines({old, "*" + ann}));

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann}));
  EXPECT_FALSE(harness.exists("/board/tgs.log"));
}

TEST_F(LogRotationTest, LinesTheBoardLoggedAfterThePassReadTheLogAreCarried) {
  // The pass read two lines; the board then added Ben's, before the log
  // became the backup.  The carrying was cut short, torn in the middle.
  harness.fs.putFile("/board/tgs.old", crlfLines({old, ann, ben, eve}));
  harness.fs.putFile("/board/tgs.log", crlfLines({old, "*" + ann, ben}) + "Eve UL");

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann, "*" + ben, "*" + eve}));
  EXPECT_EQ(
      harness.file("/board/d/FILES/files.bbs"),
      crlfLines({"A.ZIP        First", "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second",
                 "E.ZIP        [   0] Uploader: Eve on Dec-22-26 Third"}));
}

TEST_F(LogRotationTest, ANewLogTheBoardStartedFollowsTheFinishedOne) {
  harness.fs.putFile("/board/tgs.old", crlfLines({old, ann}));
  harness.fs.putFile("/board/tgs.log", crlfLines({old, "*" + ann}));
  harness.fs.putFile("/board/ul.log", crlfLines({ben, eve}));

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann, "*" + ben, "*" + eve}));
  EXPECT_FALSE(harness.exists("/board/tgs.new"));
}

TEST_F(LogRotationTest, SetAsideLinesAreTakenOnceAfterAnInterruptedMerge) {
  // The board's new log was set aside and half taken when the run stopped.
  harness.fs.putFile("/board/tgs.old", crlfLines({old, ann}));
  harness.fs.putFile("/board/tgs.log", crlfLines({old, "*" + ann, ben}));
  harness.fs.putFile("/board/tgs.new", crlfLines({ben, eve}));

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann, "*" + ben, "*" + eve}));
  EXPECT_FALSE(harness.exists("/board/tgs.new"));
}

TEST_F(LogRotationTest, ANewListWithoutTheOldOneBecomesTheList) {
  // The old list was deleted and the run stopped before the rename: the
  // complete new list must not be emptied by copying the missing old one.
  harness.fs.putFile("/board/d/FILES/filesa.bbs", taggedList);
  ASSERT_TRUE(harness.fs.remove("/board/d/FILES/files.bbs").ok());
  harness.fs.putFile("/board/ul.log", crlfLines({ann, ben, eve}));

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/d/FILES/files.bbs"), taggedList);
  EXPECT_FALSE(harness.exists("/board/d/FILES/filesa.bbs"));
}

}  // namespace
}  // namespace tagsmith
