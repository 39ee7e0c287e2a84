// Where the run cannot hold writers off the upload log (it is another
// user's), the board may write its line, through a handle it opened before
// the run, into the log after the run rotated it: into the backup.  The
// next run carries what the backup gained, and the one after handles it.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "testing/fault_board.h"
#include "testing/sync_watch.h"

namespace tagsmith {
namespace {

void writeUnguardedBoard(MemoryFileSystem& fs) {
  writeFaultBoard(fs);
  fs.setAttributes("/board/ul.log", 8, 70, 0666);
}

// The board's files but the backup and the record a run whose backup the
// board may still write into leaves beside it.
std::map<std::string, std::string> withoutBackupOrRecord(const MemoryFileSystem& fs) {
  auto files = withoutBackup(fs);
  files.erase("/board/tgs.rec");
  return files;
}

std::map<std::string, std::string> finishedWithLateLine() {
  JobHarness reference;
  writeUnguardedBoard(reference.fs);
  boardLogsLateLine(reference.fs);
  reference.run();
  return withoutBackupOrRecord(reference.fs);
}

// A run while the board holds the log open, which then logs its line
// through that handle: into the backup.
void runThenLineIntoBackup(JobHarness& harness, BoardHandle& board) {
  writeUnguardedBoard(harness.fs);
  board.open("/board/ul.log");
  harness.run();
  board.appendOnce(lateLine);
}

class UnguardedBackup : public ::testing::TestWithParam<std::size_t> {};

// The board writes after any change of the run: into the log, or into the
// backup once the log has lost its name, and after the run has ended.
TEST_P(UnguardedBackup, ALineWrittenAtAnyPointOfARunIsNeverLost) {
  const auto expected = finishedWithLateLine();
  const std::int64_t total = mutationsOfACleanRun(GetParam(), writeUnguardedBoard) + 1;
  for (std::int64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE("board writes after change " + std::to_string(k));
    JobHarness harness(GetParam());
    writeUnguardedBoard(harness.fs);
    BoardHandle board(harness.fs);
    board.open("/board/ul.log");
    harness.fs.afterMutation(harness.fs.mutations() + k, [&] { board.appendOnce(lateLine); });
    harness.run();
    board.appendOnce(lateLine);
    harness.run();
    const std::string output = harness.run();
    EXPECT_FALSE(hasFatalReport(output)) << output;
    EXPECT_EQ(withoutBackupOrRecord(harness.fs), expected);
  }
}

// The line is in the backup when the next run starts, and that run is cut
// short after any of its changes: the run after it still carries the line.
TEST_P(UnguardedBackup, ALineInTheBackupSurvivesTheNextRunCutShortAnywhere) {
  const auto expected = finishedWithLateLine();
  const std::int64_t total = mutationsOfACleanRun(GetParam(), writeUnguardedBoard);
  for (std::int64_t k = 1; k <= total; ++k) {
    SCOPED_TRACE("next run stopped after change " + std::to_string(k));
    JobHarness harness(GetParam());
    BoardHandle board(harness.fs);
    runThenLineIntoBackup(harness, board);
    ASSERT_NE(harness.file("/board/tgs.old").find(lateLine), std::string::npos);
    const std::int64_t at = harness.fs.mutations() + k;
    harness.fs.afterMutation(at, [] { throw StopRun{}; });
    try {
      harness.run();
    } catch (const StopRun&) {
    }
    // A run that ended first must not leave the stop waiting for the next.
    harness.fs.afterMutation(at, [] {});
    harness.run();
    const std::string output = harness.run();
    EXPECT_FALSE(hasFatalReport(output)) << output;
    EXPECT_EQ(withoutBackupOrRecord(harness.fs), expected);
  }
}

// The run that finds the line in the backup meets a failing disk at any of
// its host calls, and the power may fail after it: the runs after it on a
// healthy disk still handle the line, and that run made nothing durable
// that a failed sync was to make safe first.
TEST_P(UnguardedBackup, ALineInTheBackupSurvivesAFailingDisk) {
  const auto expected = finishedWithLateLine();
  std::int64_t calls[fsOpCount];
  {
    JobHarness healthy(GetParam());
    BoardHandle board(healthy.fs);
    runThenLineIntoBackup(healthy, board);
    for (int op = 0; op < fsOpCount; ++op) calls[op] = healthy.fs.calls(static_cast<FsOp>(op));
    healthy.run();
    for (int op = 0; op < fsOpCount; ++op) {
      calls[op] = healthy.fs.calls(static_cast<FsOp>(op)) - calls[op];
    }
  }
  for (int op = 0; op < fsOpCount; ++op) {
    for (std::int64_t nth = 1; nth <= calls[op]; ++nth) {
      for (const int error : {EIO, ENOSPC}) {
        for (const bool powerCut : {false, true}) {
          SCOPED_TRACE(std::string(fsOpName(static_cast<FsOp>(op))) + " call " +
                       std::to_string(nth) + " fails with errno " + std::to_string(error) +
                       (powerCut ? ", then the power fails" : ""));
          JobHarness harness(GetParam());
          BoardHandle board(harness.fs);
          runThenLineIntoBackup(harness, board);
          SyncWatch watch(harness.fs);
          harness.programFs = &watch;
          harness.fs.failCall(static_cast<FsOp>(op), static_cast<int>(nth), error);
          EXPECT_NO_THROW(harness.run());
          EXPECT_EQ(watch.changesAfterFailedSync(), 0);
          harness.programFs = &harness.fs;
          if (powerCut) harness.fs.powerCut(CutPolicy{});
          harness.run();
          const std::string output = harness.run();
          EXPECT_FALSE(hasFatalReport(output)) << output;
          EXPECT_EQ(withoutBackupOrRecord(harness.fs), expected);
        }
      }
    }
  }
}

// A backup the sysop wrote over after that run (same file, another start)
// is no log the board wrote into: nothing of it is carried.
TEST_P(UnguardedBackup, ABackupWrittenOverIsNotCarried) {
  JobHarness harness(GetParam());
  writeUnguardedBoard(harness.fs);
  harness.run();
  const std::string log = harness.file("/board/ul.log");
  const std::string over =
      std::string(harness.file("/board/tgs.old").size(), 'x') + "\r\n" + lateLine + "\r\n";
  const HostHandle backup = harness.fs.openOrCreate("/board/tgs.old", HostAccess::write).value;
  ASSERT_TRUE(harness.fs.writeAt(backup, 0, over.data(), over.size()).ok());
  (void)harness.fs.close(backup);
  harness.run();
  EXPECT_EQ(harness.file("/board/ul.log"), log);
}

// The board had not ended its line when the run rotated the log: the run
// carried the line with a line end of its own, and the board writes the
// rest, its line end and anything before it, into the backup.  That rest
// belongs to the line carried: it is not carried again as a line, and what
// it held before its line end is named.
TEST_P(UnguardedBackup, TheRestOfALineCarriedWithoutItsLineEndIsNotCarried) {
  const struct {
    const char* rest;
    const char* told;
  } cases[] = {{"\r\n", nullptr}, {" (late)\r\n", "left out:  (late)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    JobHarness harness(GetParam());
    writeUnguardedBoard(harness.fs);
    BoardHandle board(harness.fs);
    board.open("/board/ul.log");
    const HostHandle log = harness.fs.openOrCreate("/board/ul.log", HostAccess::write).value;
    const std::int64_t end = harness.fs.size(log).value;
    ASSERT_TRUE(harness.fs.writeAt(log, end, lateLine.data(), lateLine.size()).ok());
    (void)harness.fs.close(log);
    harness.run();
    board.writeOnce(c.rest);
    harness.run();
    if (c.told != nullptr) {
      EXPECT_NE(harness.errors.find(c.told), std::string::npos) << harness.errors;
    }
    harness.run();
    EXPECT_EQ(withoutBackupOrRecord(harness.fs), finishedWithLateLine());
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, UnguardedBackup, ::testing::Values(std::size_t{65536}, 64),
                         [](const auto& info) { return "block" + std::to_string(info.param); });

}  // namespace
}  // namespace tagsmith
