// What an operation on a name costs the host: the statuses its lookup took
// of the file and of its directory are the ones it goes on with, so it
// looks no more than the lookup alone, however the name was found.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/channels/directory_locks.h"
#include "runtime/names/host_paths.h"
#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

// The statuses `operation` takes.
std::int64_t looksOf(const MemoryFileSystem& fs, const std::function<void()>& operation) {
  const auto looks = [&] { return fs.calls(FsOp::status) + fs.calls(FsOp::linkStatus); };
  const std::int64_t before = looks();
  operation();
  return looks() - before;
}

TEST_F(ChannelsTest, AnOperationLooksAtANameNoMoreThanItsLookup) {
  const auto costOf = [&](const std::function<void()>& operation) {
    return looksOf(fs, operation);
  };
  DirectoryLocks locks(fs, drives, notices);
  HostPaths paths(fs, drives);
  // As spelled; in upper case, stored in lower; under a directory written
  // in upper case and stored in lower.
  fs.makeDirectory("/c/bbs/area");
  for (const char* name : {"files.bbs", "FILES.BBS", R"(\bbs\AREA\files.bbs)"}) {
    SCOPED_TRACE(name);
    const ResolvedName resolved = resolveFileName(name, drives);
    const std::string hostPath =
        resolved.components.size() == 3 ? "/c/bbs/area/files.bbs" : "/c/bbs/files.bbs";
    fs.putFile(hostPath, "list\r\n");
    // What a lookup looks at first depends on where the one before found
    // its directories: both are measured as the next lookup of this name.
    (void)paths.locate(resolved, Presence::mustExist);
    (void)channels.identityOf(name);
    const std::int64_t lookup = costOf([&] { (void)paths.locate(resolved, Presence::mustExist); });
    const std::int64_t directoryLookup = costOf([&] { (void)paths.directoryOf(resolved); });
    const struct {
      const char* what;
      std::function<void()> operation;
      std::int64_t looks;
    } cases[] = {
        {"identityOf", [&] { EXPECT_TRUE(channels.identityOf(name).isPlainFile()); }, lookup},
        {"entryKind", [&] { EXPECT_EQ(channels.entryKind(name), HostKind::regular); }, lookup},
        {"openForAppend", [&] { channels.openForAppend(name, channel1); }, lookup},
        {"dropFile", [&] { channels.dropFile(name); }, lookup},
        {"deleteFile", [&] { channels.deleteFile(name); }, lookup},
        {"lockDirectoryOf", [&] { EXPECT_TRUE(locks.lockDirectoryOf(name, false)); },
         directoryLookup},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      fs.putFile(hostPath, "list\r\n");
      EXPECT_EQ(costOf(c.operation), c.looks);
      channels.closeAllChannels();
      locks.releaseAll();
    }
  }
}

TEST_F(ChannelsTest, ARenameWithinOneDirectoryWalksDownToItOnce) {
  const auto costOf = [&](const std::function<void()>& operation) {
    return looksOf(fs, operation);
  };
  HostPaths paths(fs, drives);
  fs.makeDirectory("/c/bbs/area");
  // Written as stored, and in upper case.
  for (const char* directory : {R"(\bbs\area\)", R"(\bbs\AREA\)"}) {
    SCOPED_TRACE(directory);
    const std::string from = std::string(directory) + "new.txt";
    const std::string to = std::string(directory) + "old.txt";
    fs.putFile("/c/bbs/area/new.txt", "");
    const ResolvedName target = resolveFileName(to, drives);
    const std::int64_t apart =
        costOf([&] { (void)paths.locate(resolveFileName(from, drives), Presence::mustExist); }) +
        costOf([&] { (void)paths.locate(target, Presence::mustExist); });
    const std::int64_t walk = costOf([&] { (void)paths.directoryOf(target); });

    EXPECT_EQ(costOf([&] { channels.renameFile(from.c_str(), to.c_str()); }), apart - walk);
    EXPECT_TRUE(fs.fileBytes("/c/bbs/area/old.txt").has_value());
    ASSERT_TRUE(fs.remove("/c/bbs/area/old.txt").ok());
  }
}

// The list a run deletes and renames the new one onto: the rename's lookup
// of the target has found neither case of the name, the vacated spelling
// among them, and the target takes that spelling with no look of its own.
TEST_F(ChannelsTest, ARenameOntoANameVacatedInUpperCaseLooksNoFurther) {
  const auto costOf = [&](const std::function<void()>& operation) {
    return looksOf(fs, operation);
  };
  HostPaths paths(fs, drives);
  fs.makeDirectory("/c/bbs/area");
  const char* from = R"(\bbs\area\filesa.bbs)";
  const char* to = R"(\bbs\area\files.bbs)";
  fs.putFile("/c/bbs/area/filesa.bbs", "new\r\n");
  fs.putFile("/c/bbs/area/FILES.BBS", "old\r\n");
  channels.deleteFile(to);
  const ResolvedName target = resolveFileName(to, drives);
  const std::int64_t apart =
      costOf([&] { (void)paths.locate(resolveFileName(from, drives), Presence::mustExist); }) +
      costOf([&] { (void)paths.locate(target, Presence::mayBeAbsent); });
  const std::int64_t walk = costOf([&] { (void)paths.directoryOf(target); });

  EXPECT_EQ(costOf([&] { channels.renameFile(from, to); }), apart - walk);
  EXPECT_EQ(fs.fileBytes("/c/bbs/area/FILES.BBS"), "new\r\n");
  EXPECT_FALSE(fs.fileBytes("/c/bbs/area/files.bbs").has_value());
}

// Whether the list being copied is still under its name and as the copy
// read it: the lookup's status of the name is the open file's own where
// it is of the file the channel's handle was seen to hold, so the handle
// is not asked again, and what another process wrote meanwhile still
// shows.  A handle never asked is asked.
TEST_F(ChannelsTest, AnOpenFileStillNamedIsToldByTheLookupOfItsName) {
  fs.putFile("/c/bbs/files.bbs", "list\r\n");
  channels.openForInput("files.bbs", channel2);
  const FileIdentity read = channels.identityOfOpen(channel2);
  const HostHandle writer = fs.open("/c/bbs/files.bbs", HostAccess::write, false).value;
  ASSERT_TRUE(fs.writeAt(writer, 6, "more\r\n", 6).ok());
  ASSERT_TRUE(fs.close(writer).ok());
  const std::int64_t handleLooks = fs.calls(FsOp::openStatus);

  const std::optional<FileIdentity> now =
      channels.identityOfOpenStillNamed(channel2, "files.bbs", read.inode);
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(now->isFile(read.inode));
  EXPECT_EQ(now->size, 12);
  EXPECT_FALSE(now->unchangedSince(read));
  EXPECT_EQ(fs.calls(FsOp::openStatus), handleLooks);

  channels.openForInput("files.bbs", channel3);
  ASSERT_TRUE(channels.identityOfOpenStillNamed(channel3, "files.bbs", read.inode).has_value());
  EXPECT_EQ(fs.calls(FsOp::openStatus), handleLooks + 1);

  ASSERT_TRUE(fs.remove("/c/bbs/files.bbs").ok());
  fs.putFile("/c/bbs/files.bbs", "other\r\n");
  EXPECT_FALSE(channels.identityOfOpenStillNamed(channel2, "files.bbs", read.inode).has_value());
}

// The recovery's test that nothing is left beside a list: two names of
// its directory, both absent, looked at in one breath take one look at
// the directory between them, where apart each takes its own.
TEST_F(ChannelsTest, AbsentNamesOfOneDirectoryInOneWalkLookAtItOnce) {
  fs.makeDirectory("/c/bbs/area");
  fs.putFile("/c/bbs/area/FILES.BBS", "list\r\n");
  const auto bothAbsent = [&] {
    EXPECT_EQ(channels.identityOf("area\\filesa.bbs", Presence::mayBeAbsent).kind,
              HostKind::missing);
    EXPECT_EQ(channels.identityOf("area\\filesa.rec", Presence::mayBeAbsent).kind,
              HostKind::missing);
  };
  // Measured as the lookups after a first one, as in a run.
  bothAbsent();
  const std::int64_t apart = looksOf(fs, bothAbsent);
  const std::int64_t together = looksOf(fs, [&] {
    const HostPaths::SharedWalk walk = channels.oneWalk();
    bothAbsent();
  });
  EXPECT_EQ(together, apart - 1);
}

// The new list's inode, for its record: once any status of its handle has
// told which file it holds, that stays the answer, whatever its name
// leads to since, with no call of the host.
TEST_F(ChannelsTest, TheFileAChannelHoldsIsAskedOnce) {
  channels.openForOutput("filesa.bbs", channel3);
  const std::uint64_t made = fs.status("/c/bbs/filesa.bbs").value.inode;
  const std::int64_t before = fs.calls(FsOp::openStatus);
  EXPECT_EQ(channels.inodeOfOpen(channel3), made);
  EXPECT_EQ(fs.calls(FsOp::openStatus), before + 1);
  ASSERT_TRUE(fs.renameNoReplace("/c/bbs/filesa.bbs", "/c/bbs/elsewhere.bbs").ok());
  fs.putFile("/c/bbs/filesa.bbs", "other\r\n");
  EXPECT_EQ(channels.inodeOfOpen(channel3), made);
  EXPECT_EQ(fs.calls(FsOp::openStatus), before + 1);
  EXPECT_THROW((void)channels.inodeOfOpen(channel2), RunError);
}

// A file made in its directories as spelled costs the looks at its own
// three spellings alone: its making tells that the directories are there.
// Where they are not, the name is located as ever, under another spelling
// of a directory, or refused as a path not found.
TEST_F(ChannelsTest, AFileMadeInDirectoriesAsSpelledTakesNoLookAtThem) {
  HostPaths paths(fs, drives);
  fs.makeDirectory("/c/bbs/area");
  fs.putFile("/c/bbs/plain", "");
  const char* name = R"(\bbs\area\new.txt)";
  const ResolvedName resolved = resolveFileName(name, drives);
  const std::int64_t lookup =
      looksOf(fs, [&] { (void)paths.locate(resolved, Presence::mayBeAbsent); });
  const std::int64_t walk = looksOf(fs, [&] { (void)paths.directoryOf(resolved); });
  EXPECT_EQ(looksOf(fs, [&] { channels.openForOutput(name, channel1); }), lookup - walk);
  channels.closeChannel(channel1);
  EXPECT_TRUE(fs.fileBytes("/c/bbs/area/new.txt").has_value());
  // Made again once the run has deleted it: the look at its spelling.
  channels.dropFile(name);
  const std::int64_t lookupAs = looksOf(fs, [&] { (void)paths.locateAs(resolved, "new.txt"); });
  EXPECT_EQ(looksOf(fs, [&] { channels.openForOutput(name, channel1); }), lookupAs - walk);
  channels.closeChannel(channel1);
  EXPECT_TRUE(fs.fileBytes("/c/bbs/area/new.txt").has_value());
  // Deleted, and its directory moved away since.
  fs.makeDirectory("/c/bbs/temp");
  const char* inTemp = R"(\bbs\temp\new.txt)";
  channels.openForOutput(inTemp, channel1);
  channels.closeChannel(channel1);
  channels.dropFile(inTemp);
  ASSERT_TRUE(fs.renameNoReplace("/c/bbs/temp", "/c/bbs/moved").ok());
  EXPECT_EQ(errorOf([&] { channels.openForOutput(inTemp, channel1); }), ErrorNumber::pathNotFound);

  const struct {
    const char* name;
    std::optional<ErrorNumber> number;
    const char* made;
  } cases[] = {
      {R"(\bbs\AREA\other.txt)", std::nullopt, "/c/bbs/area/other.txt"},
      {R"(\bbs\gone\new.txt)", ErrorNumber::pathNotFound, nullptr},
      {R"(\bbs\plain\new.txt)", ErrorNumber::pathNotFound, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup before found its directories as spelled: the next one
    // looks at them as spelled first.
    EXPECT_TRUE(channels.identityOf(name).isPlainFile());
    EXPECT_EQ(errorOf([&] { channels.openForOutput(c.name, channel2); }), c.number);
    channels.closeAllChannels();
    if (c.made != nullptr) {
      EXPECT_TRUE(fs.fileBytes(c.made).has_value());
    }
  }
  EXPECT_EQ(fs.openHandles(), 0);
}

}  // namespace
}  // namespace tagsmith
