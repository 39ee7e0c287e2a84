/*
 * Checks how a drive table is built from environment variables and a working directory, and which
 * drive becomes current. A fake environment feeds its map to DriveTable::fromEnvironment through a
 * lookup callback, and the tests read the resulting table directly or resolve DOS names against
 * it. Most cases run on an empty in-memory disk, so the outcome rests on path text; the symbolic
 * link case needs a real directory.
 */
#include "runtime/names/drive_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>

#include "runtime/base/run_error.h"
#include "runtime/fs/posix_fs.h"
#include "runtime/names/dos_names.h"
#include "testing/memory_fs.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

// Turns the outcome of resolving a name into a number the tests can compare: 0 when it resolves,
// else the number carried by the RunError.
int resolveError(std::string_view name, const DriveTable& drives) {
  try {
    (void)resolveFileName(name, drives);
  } catch (const RunError& error) {
    return numberValue(error.number);
  }
  return 0;
}

class FakeEnvironment {
 public:
  FakeEnvironment(std::initializer_list<std::pair<const std::string, std::string>> values)
      : values_(values) {}
  // On an empty disk nothing resolves, so every root is taken as written.
  DriveTable drives(const std::string& workingDirectory) const {
    return drives(workingDirectory, disk_);
  }
  DriveTable drives(const std::string& workingDirectory, HostFileSystem& fs) const {
    return DriveTable::fromEnvironment(
        workingDirectory,
        [this](const char* name) -> const char* {
          // An unset variable must give null and an empty one "": fromEnvironment gives Z: its "/"
          // default only on null, while "" removes the drive.
          const auto found = values_.find(name);
          return found == values_.end() ? nullptr : found->second.c_str();
        },
        fs);
  }

 private:
  std::map<std::string, std::string> values_;
  // Mutable because drives() is const but fromEnvironment takes a non-const file system.
  mutable MemoryFileSystem disk_;
};

// Indexes without a range check, so the letter must be A to Z. Returning the optional lets a test
// tell a drive without a root from one with a root.
std::optional<std::string> rootOf(const DriveTable& drives, char letter) {
  return drives.roots[static_cast<std::size_t>(letter - 'A')];
}

TEST(DriveTableTest, ZIsTheHostRootUnlessSet) {
  const DriveTable drives = FakeEnvironment({}).drives("/home/sysop/max");
  EXPECT_EQ(rootOf(drives, 'Z'), "/");
  for (char letter = 'A'; letter < 'Z'; ++letter) EXPECT_FALSE(rootOf(drives, letter)) << letter;
  EXPECT_EQ(drives.currentDrive, 'Z');
  // The root "/" has no components, so the whole working directory is left over as the current
  // directory.
  EXPECT_EQ(drives.currentDirectory, R"(HOME\SYSOP\MAX)");

  EXPECT_EQ(rootOf(FakeEnvironment({{"TAGSMITH_DRIVE_Z", "/srv"}}).drives("/"), 'Z'), "/srv");
  const DriveTable withoutZ =
      FakeEnvironment({{"TAGSMITH_DRIVE_Z", ""}, {"TAGSMITH_DRIVE_C", "/srv"}}).drives("/home");
  // C: is mapped, but /srv does not hold /home. With Z: gone no drive can be current, and a
  // relative name fails.
  EXPECT_FALSE(rootOf(withoutZ, 'Z'));
  EXPECT_EQ(withoutZ.currentDrive, DriveTable::noCurrentDrive);
  EXPECT_EQ(resolveError("ul.log", withoutZ), 68);
}

TEST(DriveTableTest, DeepestRootHoldingTheWorkingDirectoryIsCurrent) {
  const FakeEnvironment environment({{"TAGSMITH_DRIVE_C", "/srv"},
                                     {"TAGSMITH_DRIVE_D", "/srv/bbs"},
                                     {"TAGSMITH_DRIVE_E", "/srv/bb"}});
  // C: matches first at depth 1, then D: replaces it at depth 2. E: is also two deep, so it cannot
  // displace D:.
  const DriveTable inBoard = environment.drives("/srv/bbs/max");
  EXPECT_EQ(inBoard.currentDrive, 'D');
  EXPECT_EQ(inBoard.currentDirectory, "MAX");
  EXPECT_EQ(resolveFileName("ul.log", inBoard).fullName, R"(D:\MAX\UL.LOG)");
  // A name on a drive other than the current one starts at that drive's root, so MAX does not
  // appear.
  EXPECT_EQ(resolveFileName("c:files.bbs", inBoard).fullName, R"(C:\FILES.BBS)");

  const DriveTable atRoot = environment.drives("/srv/bbs");
  EXPECT_EQ(atRoot.currentDrive, 'D');
  EXPECT_EQ(atRoot.currentDirectory, "");
  // /srv/bb is a prefix of the text but not a directory above /srv/bbs2.
  const DriveTable beside = environment.drives("/srv/bbs2");
  EXPECT_EQ(beside.currentDrive, 'C');
  EXPECT_EQ(beside.currentDirectory, "BBS2");
}

// D: and F: both reduce to the components srv and bbs. D: is visited first, and F: at the same
// depth 2 is passed over; C: loses at depth 0.
TEST(DriveTableTest, EqualRootsGoToTheEarlierLetter) {
  const DriveTable drives = FakeEnvironment({{"TAGSMITH_DRIVE_F", "/srv/bbs/"},
                                             {"TAGSMITH_DRIVE_D", "/srv//bbs"},
                                             {"TAGSMITH_DRIVE_C", "/"}})
                                .drives("/srv/bbs/max");
  EXPECT_EQ(drives.currentDrive, 'D');
  EXPECT_EQ(FakeEnvironment({{"TAGSMITH_DRIVE_C", "/"}}).drives("/srv").currentDrive, 'C');
}

TEST(DriveTableTest, RootsAreNormalisedAndRelativeOnesTakenFromTheWorkingDirectory) {
  const DriveTable drives = FakeEnvironment({{"TAGSMITH_DRIVE_C", "/srv//bbs/./x/../"},
                                             {"TAGSMITH_DRIVE_D", "../files"},
                                             {"TAGSMITH_DRIVE_E", "."},
                                             {"TAGSMITH_DRIVE_F", "/../.."}})
                                .drives("/srv/bbs/max/");
  EXPECT_EQ(rootOf(drives, 'C'), "/srv/bbs");
  EXPECT_EQ(rootOf(drives, 'D'), "/srv/bbs/files");
  EXPECT_EQ(rootOf(drives, 'E'), "/srv/bbs/max");
  // A ".." with nothing left to remove is dropped, so the path stops at the root.
  EXPECT_EQ(rootOf(drives, 'F'), "/");
  EXPECT_EQ(drives.currentDrive, 'E');
  EXPECT_EQ(drives.currentDirectory, "");
}

TEST(DriveTableTest, CurrentDirectoryInDosFormOrNoCurrentDrive) {
  const DriveTable longNames =
      FakeEnvironment({{"TAGSMITH_DRIVE_C", "/srv"}}).drives("/srv/UploadsArea/new files");
  // The DOS form drops the blank and moves letters past the eighth into the extension; currentPath
  // below keeps the host spelling.
  EXPECT_EQ(longNames.currentDirectory, R"(UPLOADSA.REA\NEWFILES)");
  EXPECT_EQ(longNames.currentPath, (std::vector<std::string>{"UploadsArea", "new files"}));
  // A hidden directory on the way has no DOS name, so the working
  // directory cannot be named from any drive.
  const DriveTable hidden = FakeEnvironment({}).drives("/home/sysop/.bbs/max");
  EXPECT_EQ(hidden.currentDrive, DriveTable::noCurrentDrive);
  // Having no current drive does not unmap Z:, so a name that gives its drive and full path still
  // resolves.
  EXPECT_EQ(resolveFileName(R"(Z:\x)", hidden).fullName, R"(Z:\X)");
}

// The working directory comes from the host with its links resolved, so a
// root given through a link must be resolved too to hold it.
TEST(DriveTableTest, ARootGivenThroughASymbolicLinkStillHoldsTheWorkingDirectory) {
  const TestDir dir;
  dir.makeDirectory("disk/bbs/max");
  ASSERT_EQ(::symlink("disk/bbs", (dir / "board").c_str()), 0);
  PosixFileSystem fs;
  // The test directory's own path may pass through links, so the expected roots are built from its
  // resolved form.
  const HostResult<std::string> physical = fs.realPath(dir.path());
  ASSERT_TRUE(physical.ok());
  const std::string working = physical.value + "/disk/bbs/max";
  for (const std::string& root : {dir / "board", dir / "board/", dir / "board/."}) {
    SCOPED_TRACE(root);
    const DriveTable drives = FakeEnvironment({{"TAGSMITH_DRIVE_C", root}}).drives(working, fs);
    EXPECT_EQ(rootOf(drives, 'C'), physical.value + "/disk/bbs");
    EXPECT_EQ(drives.currentDrive, 'C');
    EXPECT_EQ(drives.currentDirectory, "MAX");
  }
  // A relative root is taken from the working directory, as a shell takes it.
  const DriveTable relative = FakeEnvironment({{"TAGSMITH_DRIVE_C", ".."}}).drives(working, fs);
  EXPECT_EQ(rootOf(relative, 'C'), physical.value + "/disk/bbs");
  EXPECT_EQ(relative.currentDirectory, "MAX");
}

TEST(DriveTableTest, ARootTheHostCannotResolveIsTakenAsWritten) {
  MemoryFileSystem fs;
  fs.makeDirectory("/srv/bbs/max");
  FakeEnvironment environment({{"TAGSMITH_DRIVE_C", "/srv/bbs/./"}, {"TAGSMITH_DRIVE_D", "/gone"}});
  // A: and B: have no value, so C: is the first drive whose root reaches realPath. D: names a
  // directory that is not on the disk.
  fs.failCall(FsOp::realPath, 1, EIO);
  const DriveTable drives = environment.drives("/srv/bbs/max", fs);
  // Taken as written still means normalised: the "." and the final slash go, which lets the root
  // match the working directory.
  EXPECT_EQ(rootOf(drives, 'C'), "/srv/bbs");
  EXPECT_EQ(rootOf(drives, 'D'), "/gone");
  EXPECT_EQ(drives.currentDrive, 'C');
  EXPECT_EQ(drives.currentDirectory, "MAX");
}

}  // namespace
}  // namespace tagsmith
