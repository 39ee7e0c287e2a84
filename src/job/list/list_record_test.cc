// Where a list's replacement keeps its record: what a run shows at each
// of its changes to the disk, on a disk that keeps notes and one that
// keeps none.
#include "job/list/list_record.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fault_board.h"

namespace tagsmith {
namespace {

struct Seen {
  bool recordFile = false;
  bool notedNewList = false;
  bool notedList = false;
};

Seen watchRun(JobHarness& harness) {
  const std::string directory = "/board/d/FILES/";
  Seen seen;
  afterEachChange(harness.fs, [&] {
    seen.recordFile |= harness.exists(directory + "filesa.rec");
    if (harness.exists(directory + "filesa.bbs")) {
      seen.notedNewList |=
          harness.fs.extendedAttributes(directory + "filesa.bbs").contains(listRecordNote);
    }
    if (harness.exists(directory + "files.bbs")) {
      seen.notedList |=
          harness.fs.extendedAttributes(directory + "files.bbs").contains(listRecordNote);
    }
    return true;
  });
  harness.run();
  return seen;
}

// The note saves a file made, synced and deleted per upload; a list left
// with it would carry it into every copy and backup of the list.
TEST(ListRecordTest, TheNewListCarriesTheRecordUntilItIsPublished) {
  JobHarness harness;
  writeFaultBoard(harness.fs);
  const Seen seen = watchRun(harness);
  EXPECT_TRUE(seen.notedNewList);
  EXPECT_FALSE(seen.recordFile);
  EXPECT_FALSE(harness.fs.extendedAttributes("/board/d/FILES/files.bbs").contains(listRecordNote));
  EXPECT_FALSE(harness.fs.extendedAttributes("/board/lists/GAMES.BBS").contains(listRecordNote));
  EXPECT_EQ(harness.fs.extendedAttributes("/board/lists/GAMES.BBS").at("user.sum"), "1");
}

TEST(ListRecordTest, ADiskThatKeepsNoNotesGetsTheRecordFile) {
  JobHarness harness;
  writeFaultBoardWithoutNotes(harness.fs);
  const Seen seen = watchRun(harness);
  EXPECT_TRUE(seen.recordFile);
  EXPECT_FALSE(seen.notedNewList);
  EXPECT_FALSE(harness.exists("/board/d/FILES/filesa.rec"));
}

// A replacement cut short between the deletion of the old list and the
// rename finds its record on the new list, and publishes it; the note
// goes with the publication.
TEST(ListRecordTest, TheNextRunFinishesAReplacementFromTheNoteAndTakesItOff) {
  JobHarness harness;
  writeFaultBoard(harness.fs);
  const std::string directory = "/board/d/FILES/";
  bool cut = false;
  afterEachChange(harness.fs, [&] {
    if (harness.exists(directory + "files.bbs") || !harness.exists(directory + "filesa.bbs")) {
      return true;
    }
    cut = true;
    throw StopRun{};
  });
  try {
    harness.run();
  } catch (const StopRun&) {
  }
  ASSERT_TRUE(cut);

  harness.run();

  EXPECT_EQ(withoutBackup(harness.fs), finishedBoard(startNamed("a fresh board")));
  EXPECT_FALSE(harness.fs.extendedAttributes(directory + "files.bbs").contains(listRecordNote));
  EXPECT_EQ(harness.errors.find("no record of the run"), std::string::npos) << harness.errors;
}

}  // namespace
}  // namespace tagsmith
