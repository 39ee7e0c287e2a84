// The board writing to a file list through a handle it opened before the
// run deletes that list: its entry must reach the new list, or the list
// must stay where it is.
#include <gtest/gtest.h>

#include <string>

#include "testing/fault_board.h"
#include "testing/job_harness.h"

namespace tagsmith {
namespace {

const std::string ann = "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00";
const std::string list = "/board/d/FILES/files.bbs";
const std::string oldEntries = crlfLines({"A.ZIP        First", "B.ZIP        Second"});
const std::string boardEntry = "NEW.ZIP      Board's new";
const std::string finished = crlfLines(
    {"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First", "B.ZIP        Second", boardEntry});

// The board has the list open to append an upload's entry.
struct OpenBoard {
  explicit OpenBoard(MemoryFileSystem& disk) : handle(disk) { handle.open(list); }
  void appendAndClose() { handle.appendOnce(boardEntry); }
  BoardHandle handle;
};

void setUpBoard(JobHarness& harness) {
  harness.fs.putFile("/board/ul.log", crlfLines({ann}));
  harness.fs.putFile(list, oldEntries);
}

TEST(ListWritersTest, AWriterThatHadTheListOpenIsWaitedForAndItsEntryKept) {
  JobHarness harness;
  setUpBoard(harness);
  OpenBoard board(harness.fs);
  bool waited = false;
  harness.fs.onWaitForWriters([&] {
    waited = true;
    board.appendAndClose();
  });

  const std::string output = harness.run();

  EXPECT_TRUE(waited);
  EXPECT_FALSE(hasFatalReport(output)) << output;
  EXPECT_EQ(harness.file(list), finished);
  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({"*" + ann}));
  EXPECT_EQ(harness.errors, "");
}

// A last line without its line end is read once writers are held off:
// whole, if the board was still writing it, and as it is when it is the
// list's own last line.
TEST(ListWritersTest, ALastLineWithoutItsLineEndIsReadWhenWritersAreDone) {
  const std::string tagged = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";
  const struct {
    const char* what;
    std::string list;
    std::string rest;  // what the board writes once it is waited for
    std::string left;
  } cases[] = {
      {"the board's entry half written", crlfLines({"A.ZIP        First"}) + "NEW.Z",
       "IP      Board's new\r\n", crlfLines({tagged, boardEntry})},
      {"the upload's entry half written", crlfLines({"B.ZIP        Second"}) + "A.ZIP   ",
       "     First\r\n", crlfLines({"B.ZIP        Second", tagged})},
      {"the list's own last line", "A.ZIP        First", "", crlfLines({tagged})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JobHarness harness;
    harness.fs.putFile("/board/ul.log", crlfLines({ann}));
    harness.fs.putFile(list, c.list);
    BoardHandle board(harness.fs);
    board.open(list);
    harness.fs.onWaitForWriters([&] { board.writeOnce(c.rest); });

    const std::string output = harness.run();

    EXPECT_FALSE(hasFatalReport(output)) << output;
    EXPECT_EQ(harness.file(list), c.left);
    EXPECT_EQ(harness.errors, "");
  }
}

// A process that keeps the list open beyond the host's wait is no board
// appending an entry; the list is not deleted from under it.  The next run,
// once it is done, finds everything it wrote.
TEST(ListWritersTest, AWriterThatKeepsTheListOpenStopsTheRunBeforeTheDeletion) {
  JobHarness harness;
  setUpBoard(harness);
  OpenBoard board(harness.fs);

  const std::string stopped = harness.run();

  EXPECT_TRUE(hasFatalReport(stopped, "Permission denied")) << stopped;
  EXPECT_EQ(harness.file(list), oldEntries);
  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({ann}));
  EXPECT_EQ(harness.errors,
            "tagsmith: " + list +
                ": another process keeps it open for writing; the run stops here and leaves it "
                "in place\n");

  board.appendAndClose();
  const std::string next = harness.run();

  EXPECT_FALSE(hasFatalReport(next)) << next;
  EXPECT_EQ(harness.file(list), finished);
  EXPECT_EQ(harness.file("/board/ul.log"), crlfLines({"*" + ann}));
  EXPECT_FALSE(harness.exists("/board/d/FILES/filesa.bbs"));
}

// Where writers cannot be held off (here a list of another user), the run
// does its work as it always has and tells the sysop that an entry written
// meanwhile may be lost.  The list it leaves is its own user's, whose
// writers the next upload's replacement holds off.
TEST(ListWritersTest, AListWhoseWritersCannotBeHeldOffIsReplacedWithANotice) {
  const std::string bob = "Bob UL D:\\FILES\\B.ZIP (1b), Dec-21-26 11:00:00";
  JobHarness harness;
  harness.fs.putFile("/board/ul.log", crlfLines({ann, bob}));
  harness.fs.putFile(list, oldEntries);
  harness.fs.setAttributes("/board", 7, 70, 0755);
  harness.fs.setAttributes(list, 8, 70, 0664);
  harness.fs.setAttributes("/board/d/FILES", 7, 70, 0775);

  const std::string output = harness.run();

  EXPECT_FALSE(hasFatalReport(output)) << output;
  EXPECT_EQ(harness.file(list),
            crlfLines({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First",
                       "B.ZIP        [   0] Uploader: Bob on Dec-21-26 Second"}));
  EXPECT_NE(harness.errors.find("tagsmith: " + list +
                                ": only its owner can hold other writers off before it is "
                                "deleted; what another process writes to it after may be lost\n"),
            std::string::npos)
      << harness.errors;
}

}  // namespace
}  // namespace tagsmith
