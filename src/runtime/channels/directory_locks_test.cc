#include "runtime/channels/directory_locks.h"

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testing/channels_fixture.h"
#include "testing/host_fs_wrapper.h"

namespace tagsmith {
namespace {

class DirectoryLocksTest : public ChannelsTest {
 protected:
  DirectoryLocksTest() { fs.makeDirectory("/c/shared"); }

  DirectoryLocks locks{fs, drives, notices};
};

// One host lock per directory, however many names take it, by whichever
// path they reach it; it goes with the last taking.
TEST_F(DirectoryLocksTest, ADirectoryIsLockedOnceAndHeldWhileAnyTakingIsLeft) {
  LinkEnds ends;
  ends.add("C:\\SHARED\\FILES.BBS", "/c/bbs/games.bbs");
  {
    std::optional<DirectoryLock> last;
    {
      const DirectoryLock list(locks, "C:\\BBS\\files.bbs");
      const DirectoryLock again(locks, "files.bbs");
      const DirectoryLock linked(locks, {"C:\\SHARED\\files.bbs", ends});
      last.emplace(locks, "files.bbs");
      EXPECT_EQ(fs.calls(FsOp::lockDirectory), 1);
      EXPECT_EQ(fs.openHandles(), 1);
    }
    EXPECT_EQ(fs.openHandles(), 1);
  }
  EXPECT_EQ(fs.openHandles(), 0);

  // The board's lock is held for the run, until every lock is let go.
  ASSERT_TRUE(locks.lockDirectoryOf("ul.log", false));
  { const DirectoryLock list(locks, "files.bbs"); }
  EXPECT_EQ(fs.openHandles(), 1);
  locks.releaseAll();
  EXPECT_EQ(fs.openHandles(), 0);
}

// A name of the link ends is locked where its link leads, not where the
// name stands.
TEST_F(DirectoryLocksTest, ANameAtALinkEndLocksTheDirectoryTheLinkLeadsTo) {
  LinkEnds ends;
  ends.add("C:\\BBS\\FILES.BBS", "/c/shared/games.bbs");
  fs.setLockedByOther("/c/shared", true);
  EXPECT_FALSE(locks.lockDirectoryOf({"files.bbs", ends}, false));
  EXPECT_TRUE(locks.lockDirectoryOf("files.bbs", false));
  EXPECT_EQ(fs.openHandles(), 1);
}

TEST_F(DirectoryLocksTest, ALockThatCannotBeHadIsFalseOrAnError) {
  const struct {
    const char* what;
    int errnoValue;  // 0: another process holds the lock
    bool wait;
    std::optional<ErrorNumber> raised;
    bool answer;
  } cases[] = {
      {"held by another run, not waited for", 0, false, std::nullopt, false},
      {"held by another run, waited for", 0, true, ErrorNumber::permissionDenied, false},
      {"no locks kept", ENOLCK, true, std::nullopt, true},
      {"no locks offered", EOPNOTSUPP, false, std::nullopt, true},
      {"any other failure", EIO, false, ErrorNumber::pathFileAccessError, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    disk.makeDirectory("/c/bbs");
    if (c.errnoValue == 0) {
      disk.setLockedByOther("/c/bbs", true);
    } else {
      disk.failCall(FsOp::lockDirectory, 1, c.errnoValue);
    }
    Notices told;
    DirectoryLocks fresh{disk, drives, told};
    bool answer = !c.answer;
    EXPECT_EQ(errorOf([&] { answer = fresh.lockDirectoryOf("ul.log", c.wait); }), c.raised);
    if (!c.raised) {
      EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(disk.openHandles(), 0);
  }
}

// Told once per directory, not once per upload of it.
TEST_F(DirectoryLocksTest, AFileSystemWithoutLocksIsToldOncePerDirectory) {
  for (int nth = 1; nth <= 3; ++nth) fs.failCall(FsOp::lockDirectory, nth, ENOLCK);
  EXPECT_TRUE(locks.lockDirectoryOf("ul.log", false));
  EXPECT_TRUE(locks.lockDirectoryOf("C:\\SHARED\\files.bbs", true));
  EXPECT_TRUE(locks.lockDirectoryOf("C:\\BBS\\files.bbs", true));
  EXPECT_EQ(notices.lines(),
            (std::vector<std::string>{
                "tagsmith: /c/bbs: the file system keeps no locks; the run goes on unguarded",
                "tagsmith: /c/shared: the file system keeps no locks; the run goes on unguarded"}));
}

TEST_F(DirectoryLocksTest, AScopeLetsGoOfItsTakingAlone) {
  {
    std::optional<DirectoryLock> moved;
    {
      DirectoryLock lock(locks, "files.bbs");
      moved.emplace(std::move(lock));
    }
    EXPECT_EQ(fs.openHandles(), 1);
    DirectoryLock other(locks, "other.bbs");
    other = std::move(*moved);
    EXPECT_EQ(fs.openHandles(), 1);
    moved.reset();
    EXPECT_EQ(fs.openHandles(), 1);
  }
  EXPECT_EQ(fs.openHandles(), 0);

  // One that could not be had holds nothing; one that outlives the
  // release of every lock lets go of nothing.
  fs.setLockedByOther("/c/shared", true);
  EXPECT_EQ(errorOf([&] { DirectoryLock refused(locks, "C:\\SHARED\\files.bbs"); }),
            ErrorNumber::permissionDenied);
  {
    DirectoryLock lock(locks, "files.bbs");
    locks.releaseAll();
    EXPECT_EQ(fs.openHandles(), 0);
    ASSERT_TRUE(locks.lockDirectoryOf("ul.log", false));
  }
  EXPECT_EQ(fs.openHandles(), 1);
}

// The syncs of a directory, by path and through a handle held on it.
class DirectorySyncs final : public HostFileSystemWrapper {
 public:
  using HostFileSystemWrapper::HostFileSystemWrapper;
  HostResult<void> syncDirectory(const std::string& path) override {
    ++byPath;
    return HostFileSystemWrapper::syncDirectory(path);
  }
  HostResult<void> syncOpenDirectory(HostHandle directory) override {
    ++throughHandle;
    return HostFileSystemWrapper::syncOpenDirectory(directory);
  }
  int byPath = 0;
  int throughHandle = 0;
};

// A locked directory is synced through its lock's handle while the name
// leads to the directory that handle holds; once another directory has
// taken its path, the sync goes by the path and makes that one's entries
// durable, not those of the directory moved away.
TEST_F(DirectoryLocksTest, ASyncGoesThroughALockOnlyWhileItHoldsTheNamesDirectory) {
  DirectorySyncs syncs(fs);
  Channels synced(syncs, drives, notices);
  DirectoryLocks held(syncs, drives, notices);
  synced.syncThroughLocks(held);
  fs.makeDirectory("/c/bbs/area");
  const DirectoryLock lock(held, R"(\bbs\area\files.bbs)");
  const auto makeFile = [&](const char* name) {
    synced.openForOutput(name, channel1);
    synced.closeChannel(channel1);
    synced.syncDirectoryOf(name);
  };

  makeFile(R"(\bbs\area\first.txt)");
  EXPECT_EQ(syncs.throughHandle, 1);
  EXPECT_EQ(syncs.byPath, 0);

  ASSERT_TRUE(fs.renameNoReplace("/c/bbs/area", "/c/bbs/moved").ok());
  fs.makeDirectory("/c/bbs/area");
  ASSERT_TRUE(fs.syncDirectory("/c/bbs").ok());
  makeFile(R"(\bbs\area\second.txt)");
  EXPECT_EQ(syncs.throughHandle, 1);
  EXPECT_EQ(syncs.byPath, 1);

  fs.powerCut(CutPolicy{});
  EXPECT_TRUE(fs.fileBytes("/c/bbs/moved/first.txt").has_value());
  EXPECT_TRUE(fs.fileBytes("/c/bbs/area/second.txt").has_value());
}

}  // namespace
}  // namespace tagsmith
