// The promise to the sysop, checked by sweeping every point of a run: stop
// the run abruptly right after its k-th change to the disk (optionally the
// board takes an upload at that moment, writing to a file list and to its
// log; optionally the power fails), then run again to completion.
// Afterwards the upload log holds every line ever logged exactly once, in
// order, each marked; every upload is tagged exactly once, also the two
// uploads of one file; every file list is present as files.bbs, with every
// entry the board wrote.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "testing/fault_board.h"

namespace tagsmith {
namespace {

struct SimulatedCrash {};

// The board takes one more upload: its entry goes into the directory's file
// list, then its line into the log.
const std::string boardEntry = "E.ZIP        Board's own";

void boardAppends(MemoryFileSystem& fs) {
  boardAppendsTo(fs, "/board/d/FILES/files.bbs", boardEntry);
  boardLogsLateLine(fs);
}

// What a board's files look like once every line has been handled: the
// same board run once without interruption.
std::map<std::string, std::string> finished(bool withBoardLine) {
  JobHarness reference;
  writeFaultBoard(reference.fs);
  if (withBoardLine) boardAppends(reference.fs);
  reference.run();
  return withoutBackup(reference.fs);
}

enum class Board { quiet, appends };
enum class Cut { none, dropUnsynced, random };

struct Variant {
  Board board;
  Cut cut;
  bool crashAgainDuringRecovery;
};

const std::string listPath = "/board/d/FILES/files.bbs";
const std::string newListPath = "/board/d/FILES/filesa.bbs";

// Stops a run after its k-th change; returns false when the run ended
// before reaching it.  A crash that finds the old list deleted and the new
// one not yet in its place gives `unpublished` what the new list holds.
bool crashAt(JobHarness& harness, std::int64_t k, Board board,
             std::optional<std::string>* unpublished = nullptr) {
  bool reached = false;
  const std::int64_t at = harness.fs.mutations() + k;
  harness.fs.afterMutation(at, [&] {
    reached = true;
    const auto files = harness.fs.files();
    if (unpublished != nullptr && !files.contains(listPath) && files.contains(newListPath)) {
      *unpublished = files.at(newListPath);
    }
    if (board == Board::appends) boardAppends(harness.fs);
    throw SimulatedCrash{};
  });
  try {
    harness.run();
  } catch (const SimulatedCrash&) {
  }
  // A run that ended first must not leave the crash waiting for the next.
  if (!reached) harness.fs.afterMutation(at, [] {});
  return reached;
}

// A random power cut is tried with several seeds at every point.
constexpr std::uint32_t seedsPerPoint = 8;

// Each sweep runs with the program's block size and with a small one, on
// a file system that keeps the record of a list's replacement on the new
// list and on one where it has a file of its own.
class CrashSweep : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {
 protected:
  static std::size_t block() { return std::get<0>(GetParam()); }
  static void writeBoard(MemoryFileSystem& fs) {
    if (std::get<1>(GetParam())) {
      writeFaultBoard(fs);
    } else {
      writeFaultBoardWithoutNotes(fs);
    }
  }

  void sweep(const Variant& variant);
  static void expectRecoveredOrKeptAside(const JobHarness& harness,
                                         std::map<std::string, std::string> expected,
                                         const std::optional<std::string>& unpublished,
                                         const std::optional<std::string>& told);

  // A board for every k from 1 to `total`, on which `writeAndRun` has the
  // board write after the run's k-th change.
  template <typename WriteAndRun>
  void afterEveryChange(std::int64_t total, WriteAndRun writeAndRun) {
    for (std::int64_t k = 1; k <= total; ++k) {
      SCOPED_TRACE("board writes after change " + std::to_string(k));
      JobHarness harness(block());
      writeBoard(harness.fs);
      writeAndRun(harness, k);
    }
  }
};

// The last run ends well and leaves the board as `expected`.
void expectRecovered(JobHarness& harness, const std::map<std::string, std::string>& expected) {
  const std::string output = harness.run();
  EXPECT_FALSE(hasFatalReport(output)) << output;
  EXPECT_EQ(withoutBackup(harness.fs), expected);
}

void CrashSweep::sweep(const Variant& variant) {
  const auto expected = finished(variant.board == Board::appends);
  const std::int64_t total = mutationsOfACleanRun(block(), writeBoard);
  ASSERT_GT(total, 20);
  const std::uint32_t seeds = variant.cut == Cut::random ? seedsPerPoint : 1;
  for (std::int64_t k = 1; k <= total; ++k) {
    for (std::uint32_t seed = 0; seed < seeds; ++seed) {
      SCOPED_TRACE("crash after change " + std::to_string(k) + ", seed " + std::to_string(seed));
      JobHarness harness(block());
      writeBoard(harness.fs);
      std::optional<std::string> unpublished;
      ASSERT_TRUE(crashAt(harness, k, variant.board, &unpublished));
      const auto cutPower = [&](std::uint32_t salt) {
        if (variant.cut == Cut::none) return;
        CutPolicy policy;
        policy.data =
            variant.cut == Cut::random ? CutPolicy::Data::random : CutPolicy::Data::dropUnsynced;
        policy.entries =
            variant.cut == Cut::random ? CutPolicy::Entries::random : CutPolicy::Entries::loseAll;
        policy.seed = (static_cast<std::uint32_t>(k) * seedsPerPoint + seed) * 2 + salt;
        harness.fs.powerCut(policy);
      };
      cutPower(0);
      // The recovery run is itself cut short, the power failing with it.
      // What a run cut short tells is lost with it; one that ends before
      // the point of its crash tells what the last run then need not.
      std::optional<std::string> told = std::string();
      if (variant.crashAgainDuringRecovery && k % 3 == 0) {
        if (crashAt(harness, 1 + (k * 7 + seed) % total, Board::quiet)) {
          told.reset();
        } else {
          told = harness.errors;
        }
        cutPower(1);
      }
      const std::string output = harness.run();
      EXPECT_FALSE(hasFatalReport(output)) << output;
      if (told) *told += harness.errors;
      expectRecoveredOrKeptAside(harness, expected, unpublished, told);
    }
  }
}

// The board starting a list while a crash left the old one deleted and
// the new one unpublished is one thing a later run cannot tell from the
// sysop putting a list there: that list stays, the new one is kept aside
// whole, and every other file is as the run would have left it.
void CrashSweep::expectRecoveredOrKeptAside(const JobHarness& harness,
                                            std::map<std::string, std::string> expected,
                                            const std::optional<std::string>& unpublished,
                                            const std::optional<std::string>& told) {
  auto left = withoutBackup(harness.fs);
  const std::string keptAside = "/board/d/files/filesa.001";
  if (left.contains(keptAside)) {
    ASSERT_TRUE(unpublished.has_value()) << "a list kept aside where no crash left one unpublished";
    EXPECT_EQ(left[keptAside], *unpublished);
    EXPECT_EQ(left["/board/d/files/files.bbs"], crlfLines({"E.ZIP        [   0] Uploader: Eve on "
                                                           "Dec-22-26 Board's own"}));
    if (told) {
      EXPECT_NE(told->find("replaced by another file after an interrupted run"), std::string::npos)
          << *told;
    }
    left.erase(keptAside);
    left.erase("/board/d/files/files.bbs");
    expected.erase("/board/d/files/files.bbs");
  }
  EXPECT_EQ(left, expected);
}

TEST_P(CrashSweep, EveryCrashPointRecovers) {
  sweep({Board::quiet, Cut::none, false});
}

TEST_P(CrashSweep, EveryCrashPointRecoversWhenTheBoardWritesAtThatMoment) {
  sweep({Board::appends, Cut::none, false});
}

TEST_P(CrashSweep, EveryPowerCutLosingAllUnsyncedChangesRecovers) {
  sweep({Board::quiet, Cut::dropUnsynced, false});
  sweep({Board::appends, Cut::dropUnsynced, false});
}

TEST_P(CrashSweep, EveryPowerCutLosingSomeUnsyncedChangesRecovers) {
  sweep({Board::quiet, Cut::random, false});
  sweep({Board::appends, Cut::random, false});
}

TEST_P(CrashSweep, ASecondCrashDuringTheRecoveryRunAlsoRecovers) {
  sweep({Board::quiet, Cut::none, true});
  sweep({Board::appends, Cut::random, true});
}

// The board keeps writing while the run goes on: at every point of a run
// it appends an entry and a log line, and the run is not stopped.  The
// entry stays in the list, and the line is handled by the next run at the
// latest.
TEST_P(CrashSweep, ALineLoggedAtAnyPointOfARunIsNeverLost) {
  const auto expected = finished(true);
  afterEveryChange(
      mutationsOfACleanRun(block(), writeBoard), [&](JobHarness& harness, std::int64_t k) {
        harness.fs.afterMutation(harness.fs.mutations() + k, [&] { boardAppends(harness.fs); });
        harness.run();
        expectRecovered(harness, expected);
      });
}

// The board opened the log before the run and writes its line through
// that handle at any point of this run or the next, or as soon as a run
// waits for it: into the upload log, or into the backup once the log has
// lost its name, also after the rotation carried the late lines, or while
// the next run is about to delete the backup.  The line is handled by the
// second run after at the latest.
TEST_P(CrashSweep, ALineWrittenThroughAHandleOpenedBeforeTheRunIsNeverLost) {
  const auto expected = finished(true);
  afterEveryChange(2 * mutationsOfACleanRun(block(), writeBoard),
                   [&](JobHarness& harness, std::int64_t k) {
                     // The upload's entry is in its list already; only its log line waits.
                     boardAppendsTo(harness.fs, "/board/d/FILES/files.bbs", boardEntry);
                     BoardHandle board(harness.fs);
                     board.open("/board/ul.log");
                     const auto boardWrites = [&] { board.appendOnce(lateLine); };
                     harness.fs.onWaitForWriters(boardWrites);
                     harness.fs.afterMutation(harness.fs.mutations() + k, boardWrites);
                     harness.run();
                     harness.run();
                     EXPECT_TRUE(board.written());
                     expectRecovered(harness, expected);
                   });
}

// The board opened a file list before the run, to append an upload's
// entry, and writes through that handle at any point, or as soon as the run
// waits for it: into the list, also once the list has lost its name.  The
// entry must be in the list the run leaves.  The list is the board user's,
// so the run can hold writers off it.
TEST_P(CrashSweep, AnEntryWrittenThroughAHandleOpenedBeforeTheRunIsNeverLost) {
  const auto expected = finished(true);
  afterEveryChange(mutationsOfACleanRun(block(), writeBoard),
                   [&](JobHarness& harness, std::int64_t k) {
                     harness.fs.setAttributes("/board/d/FILES/files.bbs", 7, 70, 0640);
                     BoardHandle board(harness.fs);
                     board.open("/board/d/FILES/files.bbs");
                     const auto boardWrites = [&] {
                       if (board.written()) return;
                       board.appendOnce(boardEntry);
                       boardLogsLateLine(harness.fs);
                     };
                     harness.fs.onWaitForWriters(boardWrites);
                     harness.fs.afterMutation(harness.fs.mutations() + k, boardWrites);
                     harness.run();
                     expectRecovered(harness, expected);
                     EXPECT_TRUE(board.written());
                   });
}

// The board starts a new upload log while the rotation has left the name
// free, and keeps it open: its line comes at any point from then on, or as
// soon as the run waits for it, or once the run is over, also after the run
// has taken that log's lines and deleted it.  The line is handled by the
// second run after at the latest.
TEST_P(CrashSweep, ALineWrittenToALogTheBoardStartedIsNeverLost) {
  JobHarness reference;
  writeFaultBoard(reference.fs);
  boardLogsLateLine(reference.fs);
  reference.run();
  const auto expected = withoutBackup(reference.fs);
  // The run takes more changes than a clean one; the k after its last is
  // the board writing once it is over.
  std::int64_t changes = 1;
  for (std::int64_t k = 1; k <= changes; ++k) {
    SCOPED_TRACE("board writes after change " + std::to_string(k));
    JobHarness harness(block());
    writeBoard(harness.fs);
    const std::int64_t start = harness.fs.mutations();
    BoardHandle board(harness.fs);
    const auto boardWrites = [&] { board.appendOnce(lateLine); };
    harness.fs.onWaitForWriters(boardWrites);
    afterEachChange(harness.fs, [&] {
      if (!board.opened() && holds(harness.fs, "/board/tgs.old") &&
          !holds(harness.fs, "/board/ul.log")) {
        board.open("/board/ul.log");
      }
      if (harness.fs.mutations() - start >= k) boardWrites();
      return !board.written();
    });
    harness.run();
    ASSERT_TRUE(board.opened());
    changes = harness.fs.mutations() - start + 1;
    boardWrites();
    harness.run();
    expectRecovered(harness, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, CrashSweep,
                         ::testing::Combine(::testing::Values(Channels::defaultBlockSize,
                                                              smallBlock),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return "block" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "" : "_recordFile");
                         });

}  // namespace
}  // namespace tagsmith
