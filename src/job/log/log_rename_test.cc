// A log rename whose target is there after all: another program made a log
// backup before the upload log could take that name, or the board started
// a new upload log before the temporary log could take its name.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "testing/job_harness.h"
#include "testing/trap_fixture.h"

namespace tagsmith {
namespace {

const std::string processed = "*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00";
const std::string ann = "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00";
const std::string eve = "Eve UL D:\\FILES\\E.ZIP (9b), Dec-22-26 09:00:00";
const std::string max = "Max UL D:\\FILES\\M.ZIP (7b), Dec-22-26 09:05:00";

// Right after the first change to the disk after which `when` holds, `act`
// runs once: another program at work in the middle of the run.
struct Meddler {
  Meddler(MemoryFileSystem& disk, std::function<bool()> test, std::function<void()> action)
      : fs(disk), when(std::move(test)), act(std::move(action)) {
    arm();
  }
  void arm() {
    fs.afterMutation(fs.mutations() + 1, [this] {
      if (!when()) return arm();
      act();
      done = true;
    });
  }
  MemoryFileSystem& fs;
  std::function<bool()> when;
  std::function<void()> act;
  bool done = false;
};

void putLists(JobHarness& harness) {
  harness.fs.putFile("/board/d/FILES/files.bbs",
                     crlfLines({"A.ZIP        [   3] First", "E.ZIP        Eve's"}));
  harness.fs.putFile("/board/files.bbs", crlfLines({"X.ZIP        In the current directory"}));
}

// The recovery of the file-list rename would delete the list of the last
// new upload's directory, or the current directory's list when no new line
// was read: neither may go.
TEST(LogRenameTest, ABackupMadeBeforeTheUploadLogTakesItsNameEndsTheRunAndKeepsEveryList) {
  for (const auto& log : {crlfLines({processed, ann}), crlfLines({processed})}) {
    SCOPED_TRACE(log);
    JobHarness harness;
    putLists(harness);
    harness.fs.putFile("/board/ul.log", log);
    // Once the temporary log holds every line, the pass is over.
    const std::size_t lines = log == crlfLines({processed}) ? 1 : 2;
    Meddler other(
        harness.fs,
        [&] {
          const std::string temporary = harness.file("/board/tgs.log");
          return static_cast<std::size_t>(std::count(temporary.begin(), temporary.end(), '\n')) ==
                 lines;
        },
        [&] { harness.fs.putFile("/board/tgs.old", "another program's\r\n"); });

    const std::string output = harness.run();

    ASSERT_TRUE(other.done);
    EXPECT_TRUE(
        maskAddresses(output).ends_with("    Creating updated ul.log and backup tgs.old\r\n" +
                                        reportLine("File already exists", "hhhh:hhhh")))
        << output;
    EXPECT_TRUE(harness.exists("/board/d/FILES/files.bbs"));
    EXPECT_EQ(harness.file("/board/files.bbs"),
              crlfLines({"X.ZIP        In the current directory"}));
    EXPECT_EQ(harness.file("/board/tgs.old"), "another program's\r\n");
    EXPECT_EQ(harness.file("/board/ul.log"), log);
    EXPECT_EQ(output.find("Writing a new files.bbs", output.find("Creating updated")),
              std::string::npos);
  }
}

// The file-list rename that found no new list was warned about and stepped
// past; a later log rename onto an existing name is still no file-list
// rename.
TEST(LogRenameTest, AfterAFileListRenameWasSteppedPastALogRenameStillDeletesNoList) {
  JobHarness harness;
  putLists(harness);
  harness.fs.putFile("/board/ul.log", crlfLines({ann}));
  harness.fs.failCall(FsOp::rename, 1, ENOENT);
  Meddler other(
      harness.fs, [&] { return harness.file("/board/tgs.log") == crlfLines({"*" + ann}); },
      [&] { harness.fs.putFile("/board/tgs.old", "another program's\r\n"); });

  const std::string output = harness.run();

  ASSERT_TRUE(other.done);
  EXPECT_NE(output.find("Filesa.bbs not found."), std::string::npos) << output;
  EXPECT_TRUE(maskAddresses(output).ends_with(reportLine("File already exists", "hhhh:hhhh")))
      << output;
  EXPECT_EQ(harness.file("/board/d/FILES/files.bbs"),
            crlfLines({"A.ZIP        [   3] First", "E.ZIP        Eve's"}));
  EXPECT_TRUE(harness.exists("/board/d/FILES/filesa.bbs"));
}

TEST(LogRenameTest, ANewUploadLogStartedBeforeTheLastRenameFollowsOurLines) {
  JobHarness harness;
  putLists(harness);
  harness.fs.putFile("/board/ul.log", crlfLines({processed, ann}));
  Meddler board(
      harness.fs,
      [&] { return !harness.exists("/board/ul.log") && harness.exists("/board/tgs.old"); },
      [&] {
        harness.fs.putFile("/board/ul.log", crlfLines({eve, max}));
      });

  const std::string output = harness.run();

  ASSERT_TRUE(board.done);
  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({processed, "*" + ann, eve, max}));
  EXPECT_EQ(harness.file("/board/tgs.old"), crlfLines({processed, ann}));
  EXPECT_FALSE(harness.exists("/board/tgs.log"));
  EXPECT_FALSE(harness.exists("/board/tgs.new"));
  EXPECT_EQ(output.find("not found"), std::string::npos) << output;
  EXPECT_NE(output.find("    All done...."), std::string::npos) << output;

  harness.run();
  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({processed, "*" + ann, "*" + eve, "*" + max}));
}

}  // namespace
}  // namespace tagsmith
