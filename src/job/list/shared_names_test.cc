// A list or log with a second name is replaced under its own and the
// other keeps the old file; the sysop is told, the log first, before any
// list is tagged, and a dry run tells the same.
#include "job/list/shared_names.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/fs/dry_run_fs.h"
#include "testing/job_harness.h"

namespace tagsmith {
namespace {

const std::string ann = "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00";
const std::string list = "A.ZIP        First\r\n";

const std::string logNotice =
    "tagsmith: /board/ul.log: it had 2 names (hard links); it is replaced under this one alone, "
    "so they now differ; nodes that share a log should share it by a symbolic link and run the "
    "program where the log lies\n";
std::string listNotice(const std::string& path, int names) {
  return "tagsmith: " + path + ": it had " + std::to_string(names) +
         " names (hard links); it is replaced under this one alone, so they now differ; areas "
         "that share a list should share it by a symbolic link, which is followed\n";
}

void putSharedBoard(MemoryFileSystem& fs) {
  fs.putFile("/board/ul.log", crlfLines({ann}));
  fs.makeHardLink("/board/ul.log", "/snapshot/ul.log");
  fs.putFile("/board/d/FILES/files.bbs", list);
  fs.makeHardLink("/board/d/FILES/files.bbs", "/board/d/MORE/files.bbs");
  fs.makeHardLink("/board/d/FILES/files.bbs", "/snapshot/d/FILES/files.bbs");
}

TEST(SharedNamesTest, EveryOtherNameKeepsTheOldFileAndTheSysopIsTold) {
  JobHarness harness;
  putSharedBoard(harness.fs);
  const std::string output = harness.run();
  EXPECT_NE(output.find("    All done...."), std::string::npos) << output;
  EXPECT_EQ(harness.errors, logNotice + listNotice("/board/d/FILES/files.bbs", 3));
  EXPECT_NE(harness.file("/board/d/FILES/files.bbs"), list);
  EXPECT_EQ(harness.file("/board/d/MORE/files.bbs"), list);
  EXPECT_EQ(harness.file("/snapshot/d/FILES/files.bbs"), list);
  EXPECT_EQ(harness.file("/snapshot/ul.log"), crlfLines({ann}));
  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({"*" + ann}));
}

TEST(SharedNamesTest, ADryRunTellsTheSameAndChangesNothing) {
  JobHarness harness;
  putSharedBoard(harness.fs);
  const auto before = harness.fs.files();
  DryRunFileSystem dry(harness.fs);
  harness.programFs = &dry;
  (void)harness.run();
  EXPECT_EQ(harness.errors, logNotice + listNotice("/board/d/FILES/files.bbs", 3));
  EXPECT_EQ(harness.fs.files(), before);
}

// A list without the upload's entry stays as it is, shared still.
TEST(SharedNamesTest, AListThatIsNotReplacedIsNotMentioned) {
  JobHarness harness;
  harness.fs.putFile("/board/ul.log", crlfLines({ann}));
  harness.fs.putFile("/board/d/FILES/files.bbs", "B.ZIP        Other\r\n");
  harness.fs.makeHardLink("/board/d/FILES/files.bbs", "/board/d/MORE/files.bbs");
  (void)harness.run();
  EXPECT_EQ(harness.errors.find("names (hard links)"), std::string::npos) << harness.errors;
  EXPECT_EQ(harness.file("/board/d/MORE/files.bbs"), "B.ZIP        Other\r\n");
}

}  // namespace
}  // namespace tagsmith
