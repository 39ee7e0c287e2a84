// Where a list's replacement keeps its record: what a run shows at each
// of its changes to the disk, on a disk that keeps notes and one that
// keeps none.
#include "job/list/list_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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

// The note packs every fact of an entry; one a power cut tore, or any
// other value under the name, is no entry.  A realistic entry stays
// small enough for ext4 to keep it in the inode (about 64 bytes there).
TEST(ListRecordTest, ANoteHoldsTheEntryWholeOrNothing) {
  RunRecord entry(recordKind::list);
  entry.set("new", std::uint64_t{4'000'000'000});
  entry.set("old", std::uint64_t{3'999'999'999});
  entry.set("oldsize", std::uint64_t{52'000'000});
  entry.set("oldchange", std::int64_t{1'798'000'000'123'456'789});
  entry.set("readlength", std::uint64_t{52'000'000});
  entry.set("readdigest", std::uint64_t{0xFEDCBA9876543210});
  entry.set("headlength", std::uint64_t{4096});
  entry.set("headdigest", std::uint64_t{0x8000000000000001});
  entry.set("capitals", std::uint64_t{0});
  const std::string note = packedEntry(entry);
  EXPECT_LE(note.size(), 60U);
  const std::optional<RunRecord> back = unpackedEntry(note);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->encoded(), entry.encoded());

  RunRecord later(recordKind::list);
  later.set("new", std::uint64_t{7});
  later.set("started", std::uint64_t{9});
  later.set("newlength", std::uint64_t{0});
  EXPECT_EQ(unpackedEntry(packedEntry(later))->encoded(), later.encoded());

  for (std::size_t cut = 0; cut < note.size(); ++cut) {
    EXPECT_FALSE(unpackedEntry(note.substr(0, cut))) << cut;
    std::string flipped = note;
    flipped[cut] = static_cast<char>(flipped[cut] ^ 0x10);
    EXPECT_FALSE(unpackedEntry(flipped)) << cut;
  }
  EXPECT_FALSE(unpackedEntry(entry.encoded()));
  EXPECT_FALSE(unpackedEntry(note + "x"));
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

// Another process writes over the list after the copy gave the new list
// its record: the copy is made again, and a run cut short in that second
// copy leaves no half-made list that the first copy's record names.
TEST(ListRecordTest, ACopyMadeAgainCarriesNoRecordOfTheOneGivenUp) {
  JobHarness harness;
  writeFaultBoard(harness.fs);
  const std::string directory = "/board/d/FILES/";
  const std::string edited = crlfLines({"A.ZIP        First, edited", "B.ZIP        Second"});
  std::optional<std::string> firstCopy;
  afterEachChange(harness.fs, [&] {
    if (!harness.exists(directory + "filesa.bbs")) return true;
    if (!firstCopy) {
      if (!harness.fs.extendedAttributes(directory + "filesa.bbs").contains(listRecordNote)) {
        return true;
      }
      firstCopy = harness.file(directory + "filesa.bbs");
      const HostHandle list =
          harness.fs.openOrCreate(directory + "files.bbs", HostAccess::write).value;
      EXPECT_TRUE(harness.fs.writeAt(list, 0, edited.data(), edited.size()).ok());
      EXPECT_TRUE(harness.fs.truncate(list, static_cast<std::int64_t>(edited.size())).ok());
      EXPECT_TRUE(harness.fs.close(list).ok());
      return true;
    }
    if (harness.file(directory + "filesa.bbs") == *firstCopy) return true;
    throw StopRun{};
  });
  try {
    harness.run();
  } catch (const StopRun&) {
  }
  ASSERT_TRUE(firstCopy.has_value());

  harness.run();

  EXPECT_FALSE(harness.exists(directory + "filesa.001")) << harness.errors;
  EXPECT_EQ(harness.file(directory + "files.bbs"),
            crlfLines({"A.ZIP        [   0] Uploader: Dee on Dec-21-26 Uploader: Ann on Dec-21-26 "
                       "First, edited",
                       "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second"}));
}

}  // namespace
}  // namespace tagsmith
