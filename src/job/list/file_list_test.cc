// The file-list rewrite over runs that follow one another: what a run that
// stopped on a directory without a file list leaves for the next one.
#include "job/list/file_list.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fatal_report.h"
#include "testing/job_harness.h"

namespace tagsmith {
namespace {

const std::string ann = "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00";

// The copy creates the new list before its first read fails on the
// missing old one, so the empty new list lies alone in the directory
// afterwards, as the remains of an interrupted replacement would.  Taken
// for a finished list, it became an empty files.bbs on the next run, which
// then marked the upload done without a word.
TEST(FileListTest, ADirectoryWithoutAListWarnsAndStopsOnEveryRun) {
  JobHarness harness;
  harness.fs.makeDirectory("/board/d/FILES");
  harness.fs.putFile("/board/ul.log", crlfLines({ann}));

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const std::string output = harness.run();

    EXPECT_NE(output.find("Filesa.bbs not found. No backup has been made.\r\n"
                          "Check your files.bbs directories.\r\n\a\a\a\a    looking...\r\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(endsWithFatalReport(output, "Bad file name or number")) << output;
    EXPECT_FALSE(harness.exists("/board/d/FILES/files.bbs"));
    EXPECT_EQ(harness.file("/board/d/FILES/filesa.bbs"), "");
    EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({ann}));
  }
}

}  // namespace
}  // namespace tagsmith
