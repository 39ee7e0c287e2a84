// What a run makes of the files an interrupted run, or a board that kept
// writing, left behind.
#include "job/log/log_rotation.h"

#include <gtest/gtest.h>

#include "testing/fault_board.h"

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
    ASSERT_FALSE(hasFatalReport(output)) << output;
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

// Runs until the first change after which `when` holds, lets `then` act
// there, and stops the run as a kill would.
void stopWhere(JobHarness& harness, const std::function<bool(const MemoryFileSystem&)>& when,
               const std::function<void(MemoryFileSystem&)>& then) {
  afterEachChange(harness.fs, [&harness, when, then] {
    if (!when(harness.fs)) return true;
    then(harness.fs);
    throw StopRun{};
  });
  try {
    harness.run();
  } catch (const StopRun&) {
    return;
  }
  FAIL() << "the run never came to that point";
}

// A rotation stopped between its renames is completed from its record,
// the lines the board wrote into the old log since carried once.
TEST_F(LogRotationTest, ARecordedRotationCutShortCarriesTheLinesLoggedSince) {
  harness.fs.putFile("/board/ul.log", crlfLines({old, ann, ben}));
  stopWhere(
      harness,
      [](const MemoryFileSystem& fs) {
        return holds(fs, "/board/tgs.rec") && holds(fs, "/board/tgs.old") &&
               !holds(fs, "/board/ul.log");
      },
      [](MemoryFileSystem& fs) { boardAppendsTo(fs, "/board/tgs.old", eve); });

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann, "*" + ben, "*" + eve}));
  EXPECT_EQ(harness.file("/board/d/FILES/files.bbs"), taggedList);
  EXPECT_FALSE(harness.exists("/board/tgs.rec"));
}

// The board started a log while the rotation had left the name free; the
// run set it aside and was stopped while taking its lines.  The next run
// takes them once.
TEST_F(LogRotationTest, ASetAsideLogIsTakenOnceAfterAnInterruptedTaking) {
  harness.fs.putFile("/board/ul.log", crlfLines({old, ann}));
  bool boardLogged = false;
  afterEachChange(harness.fs, [&] {
    if (!boardLogged && holds(harness.fs, "/board/tgs.old") &&
        !holds(harness.fs, "/board/ul.log")) {
      boardLogged = true;
      boardAppendsTo(harness.fs, "/board/ul.log", ben);
      boardAppendsTo(harness.fs, "/board/ul.log", eve);
    }
    if (holds(harness.fs, "/board/tgs.new") &&
        harness.file("/board/tgs.log").find(ben) != std::string::npos) {
      throw StopRun{};
    }
    return true;
  });
  EXPECT_THROW(harness.run(), StopRun);
  ASSERT_TRUE(boardLogged);

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({old, "*" + ann, "*" + ben, "*" + eve}));
  EXPECT_FALSE(harness.exists("/board/tgs.new"));
  EXPECT_FALSE(harness.exists("/board/tgs.rec"));
}

// Without a record, a finished log beside a log the board started cannot
// be told from any other: it is kept aside and named, and the log is
// handled as it is.
TEST_F(LogRotationTest, WithoutARecordAFinishedLogBesideANewOneIsKeptAside) {
  harness.fs.putFile("/board/tgs.old", crlfLines({old, ann}));
  harness.fs.putFile("/board/tgs.log", crlfLines({old, "*" + ann}));
  harness.fs.putFile("/board/ul.log", crlfLines({ben, eve}));

  runToTheEnd();

  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({"*" + ben, "*" + eve}));
  EXPECT_EQ(harness.file("/board/tgs.001"), crlfLines({old, "*" + ann}));
  EXPECT_NE(harness.errors.find("/board/tgs.001: a tgs.log this program did not leave"),
            std::string::npos)
      << harness.errors;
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
