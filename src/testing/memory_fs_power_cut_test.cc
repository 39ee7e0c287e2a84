#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>

#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

// Directory changes are all kept, so bytes are the only thing such a cut can take.
CutPolicy dataPolicy(CutPolicy::Data data, std::int64_t prefix = 0) {
  CutPolicy policy;
  policy.data = data;
  policy.prefix = prefix;
  policy.entries = CutPolicy::Entries::keepAll;
  return policy;
}

// The other way round: written bytes are all kept, so a missing file means a lost directory entry.
CutPolicy entryPolicy(CutPolicy::Entries entries, std::uint32_t seed = 0) {
  CutPolicy policy;
  policy.data = CutPolicy::Data::keepAll;
  policy.entries = entries;
  policy.seed = seed;
  return policy;
}

class PowerCutTest : public ::testing::Test {
 protected:
  // Uses EXPECT because an ASSERT macro returns without a value and so fits only void functions;
  // after a failure the caller goes on with whatever handle the result holds.
  HostHandle open(const std::string& path, HostAccess access, bool create = false) {
    const HostResult<HostHandle> opened = fs.open(path, access, create);
    EXPECT_TRUE(opened.ok()) << path;
    return opened.value;
  }
  void write(HostHandle handle, std::int64_t offset, std::string_view bytes) {
    ASSERT_TRUE(fs.writeAt(handle, offset, bytes.data(), bytes.size()).ok());
  }

  MemoryFileSystem fs;
};

TEST_F(PowerCutTest, UnsyncedAppendsSurviveAsThePolicySays) {
  const struct {
    CutPolicy policy;
    const char* survives;
  } cases[] = {
      {dataPolicy(CutPolicy::Data::dropUnsynced), "log:1\n"},
      {dataPolicy(CutPolicy::Data::keepAll), "log:1\nlog:2\nlog:3\n"},
      {dataPolicy(CutPolicy::Data::keepPrefix, 3), "log:1\nlog"},
      {dataPolicy(CutPolicy::Data::keepPrefix, 100), "log:1\nlog:2\nlog:3\n"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.putFile("/ul.log", "log:1\n");
    const HostResult<HostHandle> handle = disk.open("/ul.log", HostAccess::write, false);
    ASSERT_TRUE(handle.ok());
    const HostHandle h = handle.value;
    // The second write starts at 12, where the first ended, so Inode::write joins both into one
    // change of 12 steps. A prefix of 3 leaves "log" after the first line, and a prefix of 100 is
    // capped at 12.
    ASSERT_TRUE(disk.writeAt(h, 6, "log:2\n", 6).ok());
    ASSERT_TRUE(disk.writeAt(h, 12, "log:3\n", 6).ok());
    disk.powerCut(c.policy);
    EXPECT_EQ(disk.fileBytes("/ul.log"), c.survives) << c.policy.prefix;
    EXPECT_EQ(disk.openHandles(), 0);
  }
}

TEST_F(PowerCutTest, SyncedDataSurvivesAndALaterRewriteMayLeaveAnyStage) {
  // Step 1 is the cut to zero, then one step per byte written.
  const struct {
    std::int64_t prefix;
    const char* survives;
  } cases[] = {{0, "firstist"}, {1, ""}, {4, "sec"}, {7, "second"}};
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.putFile("/files.bbs", "old list");
    const HostHandle h = disk.open("/files.bbs", HostAccess::write, false).value;
    // Five bytes over the eight of "old list" leave its tail, giving "firstist", which the sync
    // makes the state a cut falls back to. The truncation and six bytes that follow make seven
    // pending steps: a prefix of 4 spends one on the truncation and keeps "sec".
    ASSERT_TRUE(disk.writeAt(h, 0, "first", 5).ok());
    ASSERT_TRUE(disk.sync(h).ok());
    ASSERT_TRUE(disk.truncate(h, 0).ok());
    ASSERT_TRUE(disk.writeAt(h, 0, "second", 6).ok());
    disk.powerCut(dataPolicy(CutPolicy::Data::keepPrefix, c.prefix));
    EXPECT_EQ(disk.fileBytes("/files.bbs"), c.survives) << c.prefix;
  }
}

// An attribute given since the last sync goes or stays with the policy;
// keepPrefix keeps it beside none of the data written before it.
TEST_F(PowerCutTest, AnAttributeGivenSinceTheLastSyncMayBeLostOrOutliveTheData) {
  const struct {
    CutPolicy policy;
    const char* data;
    std::map<std::string, std::string> attributes;
  } cases[] = {
      {dataPolicy(CutPolicy::Data::dropUnsynced), "", {{"user.a", "synced"}}},
      {dataPolicy(CutPolicy::Data::keepAll), "new", {{"user.a", "synced"}, {"user.b", "late"}}},
      {dataPolicy(CutPolicy::Data::keepPrefix), "", {{"user.a", "synced"}, {"user.b", "late"}}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.putFile("/filesa.bbs", "");
    const HostHandle h = disk.open("/filesa.bbs", HostAccess::write, false).value;
    ASSERT_TRUE(disk.setExtendedAttribute(h, "user.a", "synced").ok());
    ASSERT_TRUE(disk.sync(h).ok());
    ASSERT_TRUE(disk.writeAt(h, 0, "new", 3).ok());
    ASSERT_TRUE(disk.setExtendedAttribute(h, "user.b", "late").ok());
    disk.powerCut(c.policy);
    EXPECT_EQ(disk.fileBytes("/filesa.bbs"), c.data);
    EXPECT_EQ(disk.extendedAttributes("/filesa.bbs"), c.attributes);
  }
}

TEST_F(PowerCutTest, ARenameNotFollowedByADirectorySyncCanVanish) {
  for (const bool syncDirectory : {false, true}) {
    MemoryFileSystem disk;
    disk.putFile("/bbs/tgs.log", "new log");
    ASSERT_TRUE(disk.renameNoReplace("/bbs/tgs.log", "/bbs/ul.log").ok());
    if (syncDirectory) {
      ASSERT_TRUE(disk.syncDirectory("/bbs").ok());
    }
    // Without the sync the move is dropped whole and the file returns under its old name; after
    // it, nothing is pending for loseAll to take.
    disk.powerCut(entryPolicy(CutPolicy::Entries::loseAll));
    const char* const survivor = syncDirectory ? "/bbs/ul.log" : "/bbs/tgs.log";
    EXPECT_EQ(disk.files(), (std::map<std::string, std::string>{{survivor, "new log"}}));
  }
}

TEST_F(PowerCutTest, ACreatedFileIsOnlyAsDurableAsItsDirectoryEntry) {
  fs.makeDirectory("/bbs");
  const HostHandle h = open("/bbs/tgs.old", HostAccess::write, true);
  write(h, 0, "data");
  // Saves the bytes but not the name, which stays a pending add in /bbs until that directory is
  // synced.
  ASSERT_TRUE(fs.sync(h).ok());
  fs.powerCut(entryPolicy(CutPolicy::Entries::loseAll));
  EXPECT_TRUE(fs.files().empty());
}

// The file list replacement: the old list deleted, the new one renamed into
// its place.  Without a directory sync the cut can keep the deletion and
// lose both the new file's creation and the rename; with one, never.
TEST_F(PowerCutTest, DeleteThenRenameWithoutDirectorySyncCanLoseTheFile) {
  // Leaves three pending changes in /d: add filesa.bbs, remove files.bbs, move one to the other.
  // An ASSERT that fails here leaves only the lambda, not the test.
  const auto replaceList = [](MemoryFileSystem& disk, bool syncDirectory) {
    disk.putFile("/d/files.bbs", "old");
    const HostResult<HostHandle> h = disk.open("/d/filesa.bbs", HostAccess::write, true);
    ASSERT_TRUE(h.ok());
    ASSERT_TRUE(disk.writeAt(h.value, 0, "new", 3).ok());
    ASSERT_TRUE(disk.sync(h.value).ok());
    ASSERT_TRUE(disk.remove("/d/files.bbs").ok());
    ASSERT_TRUE(disk.renameNoReplace("/d/filesa.bbs", "/d/files.bbs").ok());
    if (syncDirectory) {
      ASSERT_TRUE(disk.syncDirectory("/d").ok());
    }
  };
  std::set<std::map<std::string, std::string>> outcomes;
  for (std::uint32_t seed = 0; seed < 64; ++seed) {
    MemoryFileSystem unsynced;
    replaceList(unsynced, false);
    unsynced.powerCut(entryPolicy(CutPolicy::Entries::random, seed));
    outcomes.insert(unsynced.files());

    MemoryFileSystem synced;
    replaceList(synced, true);
    synced.powerCut(entryPolicy(CutPolicy::Entries::random, seed));
    EXPECT_EQ(synced.files(), (std::map<std::string, std::string>{{"/d/files.bbs", "new"}}));
  }
  // Each change survives on its own random bit. Nothing is left when only the removal survives,
  // and the old list stays alone when all three are lost. The move is enough for the new list, as
  // applyEntry sets the target name even if the add was lost.
  EXPECT_TRUE(outcomes.count({}) == 1) << "no seed lost both names";
  EXPECT_TRUE(outcomes.count({{"/d/files.bbs", "old"}}) == 1);
  EXPECT_TRUE(outcomes.count({{"/d/files.bbs", "new"}}) == 1);
}

TEST_F(PowerCutTest, ARenameAcrossDirectoriesIsOneChangeInEach) {
  const struct {
    const char* synced;
    std::map<std::string, std::string> survives;
  } cases[] = {
      {nullptr, {{"/a/f", "f"}}},
      {"/a", {}},
      // Only the target directory synced: the file shows in both.
      {"/b", {{"/a/f", "f"}, {"/b/f", "f"}}},
  };
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.putFile("/a/f", "f");
    disk.makeDirectory("/b");
    // Recorded as a removal in /a and an addition in /b, each durable only once its own directory
    // is synced.
    ASSERT_TRUE(disk.renameNoReplace("/a/f", "/b/f").ok());
    if (c.synced) {
      ASSERT_TRUE(disk.syncDirectory(c.synced).ok());
    }
    disk.powerCut(entryPolicy(CutPolicy::Entries::loseAll));
    EXPECT_EQ(disk.files(), c.survives) << (c.synced ? c.synced : "none");
  }
}

TEST_F(PowerCutTest, ARandomCutIsFixedByItsSeed) {
  const auto run = [](std::uint32_t seed) {
    MemoryFileSystem disk;
    disk.putFile("/d/keep", "k");
    // Six adds and six ten-byte writes stay unsynced, so the seed decides which names survive and
    // how many bytes, 0 to 10, each file keeps.
    for (const char* name : {"/d/1", "/d/2", "/d/3", "/d/4", "/d/5", "/d/6"}) {
      const HostResult<HostHandle> h = disk.open(name, HostAccess::write, true);
      EXPECT_TRUE(disk.writeAt(h.value, 0, "0123456789", 10).ok());
    }
    CutPolicy policy;
    policy.data = CutPolicy::Data::random;
    policy.entries = CutPolicy::Entries::random;
    policy.seed = seed;
    disk.powerCut(policy);
    return disk.files();
  };
  EXPECT_EQ(run(7), run(7));
  std::set<std::map<std::string, std::string>> outcomes;
  for (std::uint32_t seed = 0; seed < 8; ++seed) outcomes.insert(run(seed));
  EXPECT_GT(outcomes.size(), 1U);
}

// After a failed sync the pages count as written: the changes made before
// it stay visible, a later sync that succeeds does not save them, and only
// the changes made after the failure reach the disk.
TEST_F(PowerCutTest, AFailedSyncLosesItsChangesForGood) {
  fs.putFile("/d/ul.log", "a\n");
  const HostHandle h = open("/d/ul.log", HostAccess::readWrite);
  write(h, 2, "b\n");
  fs.failCall(FsOp::sync, 1, EIO);
  EXPECT_EQ(fs.sync(h).errnoValue, EIO);
  // The failed sync emptied the pending list, so this is a change of its own at offset 4. Syncing
  // it onto the durable "a\n" stretches that to six bytes, with zeros at 2 and 3 where "b\n" was
  // lost.
  write(h, 4, "c\n");
  ASSERT_TRUE(fs.sync(h).ok());
  EXPECT_EQ(fs.fileBytes("/d/ul.log"), "a\nb\nc\n");
  // A directory's changes stay pending after a failed sync of it.
  const HostHandle created = open("/d/tgs.log", HostAccess::write, true);
  ASSERT_TRUE(fs.close(created).ok());
  fs.failCall(FsOp::syncDirectory, 1, EIO);
  EXPECT_EQ(fs.syncDirectory("/d").errnoValue, EIO);
  ASSERT_TRUE(fs.syncDirectory("/d").ok());
  fs.powerCut(CutPolicy{});
  EXPECT_EQ(fs.files(), (std::map<std::string, std::string>{
                            {"/d/ul.log", std::string("a\n\0\0c\n", 6)}, {"/d/tgs.log", ""}}));
}

TEST_F(PowerCutTest, HandlesDoNotOutliveTheCut) {
  fs.putFile("/f", "x");
  const HostHandle h = open("/f", HostAccess::readWrite);
  fs.powerCut(CutPolicy{});
  EXPECT_EQ(fs.writeAt(h, 0, "y", 1).errnoValue, EBADF);
  EXPECT_EQ(fs.fileBytes("/f"), "x");
}

}  // namespace
}  // namespace tagsmith
