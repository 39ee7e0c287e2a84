// Faults the fault sweeps found, each kept as the case that showed it.  In
// every one the run that meets the fault must give up with a fatal report
// (or be stopped, as a kill or a power failure stops it), and after the
// runs that follow on a healthy disk every line is in the upload log once,
// marked, and every upload tagged once.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/fault_board.h"

namespace tagsmith {
namespace {

using Action = std::function<void(MemoryFileSystem&)>;

// Acts once, right after the first change to the disk after which `when`
// holds.
Action atFirstChangeWhere(const DiskCondition& when, const Action& act) {
  return [when, act](MemoryFileSystem& fs) {
    afterEachChange(fs, [&fs, when, act] {
      if (!when(fs)) return true;
      act(fs);
      return false;
    });
  };
}

bool holdsLateLineUnmarked(const MemoryFileSystem& fs) {
  return fs.fileBytes("/board/tgs.log").value_or("").find("\n" + lateLine) != std::string::npos;
}

struct Finding {
  const char* what;
  const char* start;
  Action arm;               // the fault of the run that meets it
  bool powerCutAfterwards;  // the power fails right after that run
  // The run after it is stopped by a power failure right after the first
  // change after which this holds; null: it completes.
  DiskCondition cutNextRunWhen;
};

// ctest lists each finding by what it found rather than by its bytes.
void PrintTo(const Finding& finding, std::ostream* out) {
  *out << finding.what;
}

Action failNext(FsOp op) {
  return [op](MemoryFileSystem& fs) { fs.failCall(op, 1, EIO); };
}

// Each finding is a case of its own, so one that fails hides none of the
// others.
const std::vector<Finding>& findings() {
  static const std::vector<Finding> all = {
      // deleteFile reports an I/O error as "File not found", which warns
      // and goes on: the pass then appended to the stale log, and every
      // line came twice.
      {"a stale temporary log that cannot be deleted stops the run", "a stale temporary log",
       failNext(FsOp::remove), false, nullptr},
      // The same with the set-aside log: left behind, its lines were taken
      // again at the end of the run.
      {"a set-aside log that cannot be deleted stops the run",
       "a new upload log the board started, set aside", failNext(FsOp::remove), false, nullptr},
      // A lookup that had to list the board's directory and could not took
      // the temporary log for missing, and the backup's lines were all
      // carried into it a second time.  The board's names are found by
      // looks at their spellings now, so a listing comes only after a look
      // that could not tell.
      {"a directory that cannot be listed is not taken for one without the file", "a fresh board",
       atFirstChangeWhere(
           [](const MemoryFileSystem& fs) {
             return holds(fs, "/board/tgs.old") && !holds(fs, "/board/ul.log");
           },
           [](MemoryFileSystem& fs) {
             // The two looks at the next name the run looks up fail, and so
             // does the listing that must then answer for it.
             fs.failCall(FsOp::linkStatus, 1, EIO);
             fs.failCall(FsOp::linkStatus, 2, EIO);
             fs.failCall(FsOp::list, 1, EIO);
           }),
       false, nullptr},
      // The interrupted run's rename of the upload log had not reached the
      // disk when a late line was carried and synced; the power failure
      // brought the upload log back beside a temporary log holding its
      // lines.  The run is stopped by the change after the carrying write,
      // the sync of it.
      {"the last rename of an interrupted run is durable before lines are carried",
       "a late line and the rotation between its renames",
       atFirstChangeWhere(holdsLateLineUnmarked,
                          [](MemoryFileSystem& fs) {
                            fs.afterMutation(fs.mutations() + 1, [] { throw StopRun{}; });
                          }),
       true, nullptr},
      // The sync of the carried line failed, so the host took the line as
      // written; the next run's sync wrote nothing, it deleted the backup,
      // and a power failure then lost the line.
      {"lines carried before a failed sync are written again by the next run",
       "a late line and the rotation between its renames",
       atFirstChangeWhere(holdsLateLineUnmarked, failNext(FsOp::sync)), false,
       [](const MemoryFileSystem& fs) { return !holds(fs, "/board/tgs.old"); }},
      {"set-aside lines taken before a failed sync are written again by the next run",
       "a new upload log the board started, set aside",
       atFirstChangeWhere(holdsLateLineUnmarked, failNext(FsOp::sync)), false,
       [](const MemoryFileSystem& fs) { return !holds(fs, "/board/tgs.old"); }},
  };
  return all;
}

class IoFaultFindings : public ::testing::TestWithParam<Finding> {};

TEST_P(IoFaultFindings, LosesNothingNow) {
  const Finding& finding = GetParam();
  const Start& start = startNamed(finding.start);
  JobHarness harness;
  ASSERT_TRUE(setUpBoard(harness, start));
  finding.arm(harness.fs);
  std::string output;
  bool stopped = false;
  try {
    output = harness.run();
  } catch (const StopRun&) {
    stopped = true;
  }
  EXPECT_TRUE(stopped || endsWithFatalReport(output)) << output;
  if (finding.powerCutAfterwards) harness.fs.powerCut(CutPolicy{});
  if (finding.cutNextRunWhen) {
    bool cut = false;
    afterEachChange(harness.fs, [&] {
      if (!finding.cutNextRunWhen(harness.fs)) return true;
      cut = true;
      throw StopRun{};
    });
    try {
      harness.run();
    } catch (const StopRun&) {
    }
    ASSERT_TRUE(cut) << "the next run never came to the point of the power failure";
    harness.fs.powerCut(CutPolicy{});
  }
  const std::string last = harness.run();
  EXPECT_FALSE(endsWithFatalReport(last)) << last;
  EXPECT_EQ(withoutBackup(harness.fs), finishedBoard(start));
}

INSTANTIATE_TEST_SUITE_P(Found, IoFaultFindings, ::testing::ValuesIn(findings()),
                         [](const auto& info) { return camelCase(info.param.what); });

}  // namespace
}  // namespace tagsmith
