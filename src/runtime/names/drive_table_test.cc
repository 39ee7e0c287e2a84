#include "runtime/names/drive_table.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "runtime/base/run_error.h"
#include "runtime/names/dos_names.h"

namespace tagsmith {
namespace {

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
  DriveTable drives(const std::string& workingDirectory) const {
    return DriveTable::fromEnvironment(workingDirectory, [this](const char* name) -> const char* {
      const auto found = values_.find(name);
      return found == values_.end() ? nullptr : found->second.c_str();
    });
  }

 private:
  std::map<std::string, std::string> values_;
};

std::optional<std::string> rootOf(const DriveTable& drives, char letter) {
  return drives.roots[static_cast<std::size_t>(letter - 'A')];
}

TEST(DriveTableTest, ZIsTheHostRootUnlessSet) {
  const DriveTable drives = FakeEnvironment({}).drives("/home/sysop/max");
  EXPECT_EQ(rootOf(drives, 'Z'), "/");
  for (char letter = 'A'; letter < 'Z'; ++letter) EXPECT_FALSE(rootOf(drives, letter)) << letter;
  EXPECT_EQ(drives.currentDrive, 'Z');
  EXPECT_EQ(drives.currentDirectory, R"(HOME\SYSOP\MAX)");

  EXPECT_EQ(rootOf(FakeEnvironment({{"TAGSMITH_DRIVE_Z", "/srv"}}).drives("/"), 'Z'), "/srv");
  const DriveTable withoutZ =
      FakeEnvironment({{"TAGSMITH_DRIVE_Z", ""}, {"TAGSMITH_DRIVE_C", "/srv"}}).drives("/home");
  EXPECT_FALSE(rootOf(withoutZ, 'Z'));
  EXPECT_EQ(withoutZ.currentDrive, DriveTable::noCurrentDrive);
  EXPECT_EQ(resolveError("ul.log", withoutZ), 68);
}

TEST(DriveTableTest, DeepestRootHoldingTheWorkingDirectoryIsCurrent) {
  const FakeEnvironment environment({{"TAGSMITH_DRIVE_C", "/srv"},
                                     {"TAGSMITH_DRIVE_D", "/srv/bbs"},
                                     {"TAGSMITH_DRIVE_E", "/srv/bb"}});
  const DriveTable inBoard = environment.drives("/srv/bbs/max");
  EXPECT_EQ(inBoard.currentDrive, 'D');
  EXPECT_EQ(inBoard.currentDirectory, "MAX");
  EXPECT_EQ(resolveFileName("ul.log", inBoard).fullName, R"(D:\MAX\UL.LOG)");
  EXPECT_EQ(resolveFileName("c:files.bbs", inBoard).fullName, R"(C:\FILES.BBS)");

  const DriveTable atRoot = environment.drives("/srv/bbs");
  EXPECT_EQ(atRoot.currentDrive, 'D');
  EXPECT_EQ(atRoot.currentDirectory, "");
  // /srv/bb is a prefix of the text but not a directory above /srv/bbs2.
  const DriveTable beside = environment.drives("/srv/bbs2");
  EXPECT_EQ(beside.currentDrive, 'C');
  EXPECT_EQ(beside.currentDirectory, "BBS2");
}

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
  EXPECT_EQ(rootOf(drives, 'F'), "/");
  EXPECT_EQ(drives.currentDrive, 'E');
  EXPECT_EQ(drives.currentDirectory, "");
}

TEST(DriveTableTest, CurrentDirectoryInDosFormOrNoCurrentDrive) {
  const DriveTable longNames =
      FakeEnvironment({{"TAGSMITH_DRIVE_C", "/srv"}}).drives("/srv/UploadsArea/new files");
  EXPECT_EQ(longNames.currentDirectory, R"(UPLOADSA.REA\NEW FILE.S)");
  // A hidden directory on the way has no DOS name, so the working
  // directory cannot be named from any drive.
  const DriveTable hidden = FakeEnvironment({}).drives("/home/sysop/.bbs/max");
  EXPECT_EQ(hidden.currentDrive, DriveTable::noCurrentDrive);
  EXPECT_EQ(resolveFileName(R"(Z:\x)", hidden).fullName, R"(Z:\X)");
}

}  // namespace
}  // namespace tagsmith
