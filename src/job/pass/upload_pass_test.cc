// A whole pass over uploads into two directories: each rename of a new file
// list recovers by deleting the old list of its own directory, and no other
// file list is touched.
#include "job/pass/upload_pass.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/job_harness.h"

namespace tagsmith {
namespace {

int count(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

TEST(UploadPassTest, EachRecoveryDeletesTheOldListOfItsOwnDirectoryOnly) {
  JobHarness harness;
  harness.fs.putFile("/board/ul.log",
                     crlfLines({"Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00",
                                "*Old UL D:\\OTHER\\O.ZIP (1b), Dec-01-26 10:00:00",
                                "Cy UL D:\\GAMES\\C.ZIP (1b), Dec-21-26 12:00:00"}));
  harness.fs.putFile("/board/d/FILES/files.bbs", crlfLines({"A.ZIP        First"}));
  harness.fs.putFile("/board/d/GAMES/files.bbs", crlfLines({"C.ZIP        Third"}));
  harness.fs.putFile("/board/d/OTHER/files.bbs", crlfLines({"O.ZIP        Other"}));
  harness.fs.putFile("/board/files.bbs", crlfLines({"C.ZIP        Not this one"}));
  auto expected = harness.fs.files();
  expected["/board/d/FILES/files.bbs"] =
      crlfLines({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First"});
  expected["/board/d/GAMES/files.bbs"] =
      crlfLines({"C.ZIP        [   0] Uploader: Cy on Dec-21-26 Third"});

  const std::string output = harness.run();

  auto files = harness.fs.files();
  files.erase("/board/ul.log");
  files.erase("/board/tgs.old");
  expected.erase("/board/ul.log");
  EXPECT_EQ(files, expected);
  EXPECT_EQ(count(output, "    Creating a new files.bbs...\r\n    Writing a new files.bbs\r\n"), 2);
  EXPECT_EQ(count(output, "\a"), 1) << "the closing bell alone: no warning";
}

// Processed lines cost the pass no host calls of their own beyond the
// blocks they are read and written in: the temporary log is opened once,
// and a log ten times longer takes no more opens.
TEST(UploadPassTest, ProcessedLinesOpenNothingPerLine) {
  const auto opensOfARunOver = [](int lines) {
    JobHarness harness;
    std::string log;
    for (int n = 0; n < lines; ++n) log += "*Old UL D:\\FILES\\O.ZIP (1b), Dec-01-26 10:00:00\r\n";
    harness.fs.putFile("/board/ul.log", log);
    harness.run();
    EXPECT_EQ(harness.file("/board/ul.log"), log);
    return harness.fs.calls(FsOp::open);
  };
  EXPECT_EQ(opensOfARunOver(10), opensOfARunOver(100));
}

}  // namespace
}  // namespace tagsmith
