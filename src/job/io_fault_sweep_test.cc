// The promise to the sysop on a failing disk.  Every host call of a run, in
// turn, fails with a full disk, an I/O error or a refusal, and every block
// write in turn stops short; the run starts from a fresh board and from
// each state an interrupted run leaves (fault_board.h).  The run must end
// the way the program always ends, with a fatal report or (after the 53
// warning) with its closing notice; it must give up before any deletion or
// rename that a failed sync was to make safe; and after the next run on a
// healthy disk, with or without a power cut on the way, the board must
// hold what a run that never met a fault leaves.
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "testing/fault_board.h"
#include "testing/sync_watch.h"

namespace tagsmith {
namespace {

struct Fault {
  FsOp op;
  std::int64_t nth;
  int errnoValue;       // 0: a short write
  std::size_t written;  // a short write: the bytes that reach the file
};

std::string describe(const Fault& fault) {
  std::string text = std::string(fsOpName(fault.op)) + " call " + std::to_string(fault.nth);
  if (fault.errnoValue == 0)
    return text + " writes only " + std::to_string(fault.written) + " bytes";
  return text + " fails with errno " + std::to_string(fault.errnoValue);
}

// Every call of each kind that a run from `start` makes on a healthy disk.
std::vector<Fault> faultsFor(const Start& start, const std::vector<int>& errors, std::size_t block,
                             BoardWriter writeBoard) {
  JobHarness harness(block);
  EXPECT_TRUE(setUpBoard(harness, start, writeBoard));
  std::int64_t before[fsOpCount];
  for (int op = 0; op < fsOpCount; ++op) {
    before[op] = harness.fs.calls(static_cast<FsOp>(op));
  }
  harness.run();
  std::vector<Fault> faults;
  for (int op = 0; op < fsOpCount; ++op) {
    const FsOp kind = static_cast<FsOp>(op);
    for (std::int64_t nth = 1; nth <= harness.fs.calls(kind) - before[op]; ++nth) {
      for (const int error : errors) faults.push_back({kind, nth, error, 0});
      if (kind == FsOp::writeAt) {
        for (const std::size_t written : {0, 1}) faults.push_back({kind, nth, 0, written});
      }
    }
  }
  return faults;
}

const std::string& closingNoticeEnd() {
  static const std::string end = [] {
    JobHarness harness;
    writeFaultBoard(harness.fs);
    const std::string output = harness.run();
    return output.substr(output.size() - 200);
  }();
  return end;
}

bool endsNormally(const std::string& output) {
  return output.ends_with(closingNoticeEnd());
}

std::string differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& found) {
  std::string text;
  for (const auto& [path, bytes] : found) {
    const auto it = expected.find(path);
    if (it == expected.end()) {
      text += path + " should not be there:\n" + bytes;
    } else if (it->second != bytes) {
      text += path + " holds:\n" + bytes + "instead of:\n" + it->second;
    }
  }
  for (const auto& [path, bytes] : expected) {
    if (!found.contains(path)) text += path + " is missing\n";
  }
  return text;
}

// What follows the run that met the fault.
enum class Afterwards {
  nextRun,
  powerCutThenNextRun,
  // The power fails after the next run has completed, and a third run
  // follows: what the next run took from the failed one must have reached
  // the disk by its own syncs, not by those that failed.
  nextRunThenPowerCut,
  // The next run is stopped by a power cut right after its k-th change,
  // then a third run completes.
  nextRunCutByPower,
};

// ctest lists a sweep's case by these words rather than by the enum's bytes.
void PrintTo(Afterwards afterwards, std::ostream* out) {
  switch (afterwards) {
    case Afterwards::nextRun:
      *out << "next run";
      return;
    case Afterwards::powerCutThenNextRun:
      *out << "power cut, next run";
      return;
    case Afterwards::nextRunThenPowerCut:
      *out << "next run, power cut";
      return;
    case Afterwards::nextRunCutByPower:
      *out << "next run cut by power";
      return;
  }
}

std::string describe(Afterwards afterwards, std::int64_t k) {
  switch (afterwards) {
    case Afterwards::nextRun:
      return "";
    case Afterwards::powerCutThenNextRun:
      return ", then the power fails";
    case Afterwards::nextRunThenPowerCut:
      return ", then a run, then the power fails";
    case Afterwards::nextRunCutByPower:
      return ", then a run until the power fails after its change " + std::to_string(k);
  }
  return "";
}

struct Figures {
  int cases = 0;
  int fatalReports = 0;
  int broken = 0;
};

// Runs from `start` into `fault`, then as `afterwards` says; false when the
// promise broke (each break is a test failure too).  With
// nextRunCutByPower, `reached` tells whether the next run came to change k.
bool promiseKept(const Start& start, const std::map<std::string, std::string>& expected,
                 const Fault& fault, Afterwards afterwards, std::int64_t k, std::size_t block,
                 BoardWriter writeBoard, Figures& figures, bool& reached) {
  SCOPED_TRACE(describe(fault) + describe(afterwards, k));
  JobHarness harness(block);
  EXPECT_TRUE(setUpBoard(harness, start, writeBoard));
  SyncWatch watch(harness.fs);
  harness.programFs = &watch;
  if (fault.errnoValue == 0) {
    harness.fs.shortWrite(static_cast<int>(fault.nth), fault.written);
  } else {
    harness.fs.failCall(fault.op, static_cast<int>(fault.nth), fault.errnoValue);
  }
  std::string output;
  EXPECT_NO_THROW(output = harness.run());
  const bool fatal = endsWithFatalReport(output);
  const bool endedWell = fatal || endsNormally(output);
  EXPECT_TRUE(endedWell) << output;
  EXPECT_EQ(watch.changesAfterFailedSync(), 0) << output;

  harness.programFs = &harness.fs;
  reached = true;
  if (afterwards == Afterwards::powerCutThenNextRun) harness.fs.powerCut(CutPolicy{});
  if (afterwards == Afterwards::nextRunCutByPower) {
    // A run that ends before change k leaves the hook behind; it must not
    // stop the run after it.
    bool armed = true;
    reached = false;
    harness.fs.afterMutation(harness.fs.mutations() + k, [&] {
      if (!armed) return;
      reached = true;
      throw StopRun{};
    });
    try {
      harness.run();
    } catch (const StopRun&) {
    }
    armed = false;
    harness.fs.powerCut(CutPolicy{});
  }
  std::string recovery = harness.run();
  if (afterwards == Afterwards::nextRunThenPowerCut) {
    harness.fs.powerCut(CutPolicy{});
    recovery = harness.run();
  }
  EXPECT_FALSE(endsWithFatalReport(recovery)) << recovery;
  const auto left = withoutBackup(harness.fs);
  EXPECT_TRUE(left == expected) << differences(expected, left)
                                << "--- the run with the fault ended:\n"
                                << output.substr(output.size() > 1500 ? output.size() - 1500 : 0);
  ++figures.cases;
  if (fatal) ++figures.fatalReports;
  const bool kept = endedWell && watch.changesAfterFailedSync() == 0 && left == expected;
  if (!kept) ++figures.broken;
  return kept;
}

void report(const Start& start, const std::string& what, const Figures& figures) {
  std::cout << start.name << what << ": " << figures.cases << " cases, " << figures.fatalReports
            << " ended by a fatal report, " << figures.broken << " broke the promise\n";
}

const auto allStarts = ::testing::Range<std::size_t>(0, faultStarts().size());

// The program's block size and a small one, with which a block write
// falls between the lines of the small boards.
const auto blockSizes = ::testing::Values(Channels::defaultBlockSize, smallBlock);

std::string blockName(std::size_t block) {
  return block == Channels::defaultBlockSize ? "" : "_Block" + std::to_string(block);
}

// Each start also on a file system that keeps no user attributes, where
// the record of a list's replacement has a file of its own.
const auto disks = ::testing::Values(writeFaultBoard, writeFaultBoardWithoutNotes);

std::string diskName(BoardWriter writeBoard) {
  return writeBoard == writeFaultBoard ? "" : "_RecordFile";
}

class IoFaultSweep : public ::testing::TestWithParam<
                         std::tuple<std::size_t, Afterwards, std::size_t, BoardWriter>> {};

TEST_P(IoFaultSweep, EveryFailingHostCallLosesNothing) {
  const Start& start = faultStarts()[std::get<0>(GetParam())];
  const Afterwards afterwards = std::get<1>(GetParam());
  const std::size_t block = std::get<2>(GetParam());
  const BoardWriter writeBoard = std::get<3>(GetParam());
  SCOPED_TRACE(start.name);
  JobHarness probe;
  ASSERT_TRUE(setUpBoard(probe, start, writeBoard)) << "no run comes to " << start.name;
  const auto expected = finishedBoard(start);
  Figures figures;
  bool reached = false;
  for (const Fault& fault : faultsFor(start, {ENOSPC, EIO, EACCES}, block, writeBoard)) {
    promiseKept(start, expected, fault, afterwards, 0, block, writeBoard, figures, reached);
  }
  report(start, describe(afterwards, 0) + blockName(block) + diskName(writeBoard), figures);
}

INSTANTIATE_TEST_SUITE_P(FromEachStart, IoFaultSweep,
                         ::testing::Combine(allStarts,
                                            ::testing::Values(Afterwards::nextRun,
                                                              Afterwards::powerCutThenNextRun,
                                                              Afterwards::nextRunThenPowerCut),
                                            blockSizes, disks),
                         [](const auto& info) {
                           const std::string then = describe(std::get<1>(info.param), 0);
                           return camelCase(faultStarts()[std::get<0>(info.param)].name) +
                                  (then.empty() ? "" : "_" + camelCase(then)) +
                                  blockName(std::get<2>(info.param)) +
                                  diskName(std::get<3>(info.param));
                         });

// After a failed sync the kernel counts the data as written though it never
// reached the disk, and a later sync of the same file succeeds without
// writing it.  So no run may build on what a failed run wrote as if it were
// durable: the run after it is cut by a power failure at every one of its
// changes, and the run after that must still keep the promise.
class FailedSyncSweep
    : public ::testing::TestWithParam<std::tuple<std::size_t, std::size_t, BoardWriter>> {};

TEST_P(FailedSyncSweep, NoLaterRunTrustsWhatAFailedSyncLeft) {
  const Start& start = faultStarts()[std::get<0>(GetParam())];
  const std::size_t block = std::get<1>(GetParam());
  const BoardWriter writeBoard = std::get<2>(GetParam());
  SCOPED_TRACE(start.name);
  const auto expected = finishedBoard(start);
  Figures figures;
  for (const Fault& fault : faultsFor(start, {EIO}, block, writeBoard)) {
    if (fault.op != FsOp::sync && fault.op != FsOp::syncDirectory) continue;
    bool reached = true;
    for (std::int64_t k = 1; reached; ++k) {
      if (!promiseKept(start, expected, fault, Afterwards::nextRunCutByPower, k, block, writeBoard,
                       figures, reached)) {
        break;
      }
    }
  }
  report(start,
         ", a failed sync, then a run cut by a power failure at each change" + blockName(block) +
             diskName(writeBoard),
         figures);
}

INSTANTIATE_TEST_SUITE_P(FromEachStart, FailedSyncSweep,
                         ::testing::Combine(allStarts, blockSizes, disks), [](const auto& info) {
                           return camelCase(faultStarts()[std::get<0>(info.param)].name) +
                                  blockName(std::get<1>(info.param)) +
                                  diskName(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace tagsmith
