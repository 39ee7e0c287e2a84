#include "runtime/names/resolution_memo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

DriveTable boardDrives() {
  DriveTable drives;
  drives.roots['C' - 'A'] = "/srv/c";
  drives.roots['D' - 'A'] = "/srv/d";
  drives.currentDrive = 'C';
  drives.setCurrentPath({"max"});
  return drives;
}

std::vector<std::string> spellings(const ResolvedName& resolved) {
  std::vector<std::string> all;
  for (const NameComponent& component : resolved.components) all.push_back(component.spelling);
  return all;
}

// More names than the memo keeps, each asked again and again in turns
// that push the oldest out: every answer is resolveFileName's own.
TEST(ResolutionMemoTest, EveryAnswerIsTheResolutionOfTheNameAsked) {
  const DriveTable drives = boardDrives();
  ResolutionMemo memo(drives);
  const std::vector<std::string> names = {"files.bbs",  "D:\\Up\\Files.Bbs", "filesa.bbs",
                                          "filesa.rec", "..\\ul.log",        "LongName.Txt"};
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < names.size(); i += 1 + static_cast<std::size_t>(round)) {
      const ResolvedName kept = memo.resolve(names[i]);
      const ResolvedName fresh = resolveFileName(names[i], drives);
      EXPECT_EQ(kept.fullName, fresh.fullName) << names[i];
      EXPECT_EQ(spellings(kept), spellings(fresh)) << names[i];
      EXPECT_EQ(kept.isPattern, fresh.isPattern) << names[i];
    }
  }
}

// A relative name follows the table: what was kept for the directory the
// run was in is not the answer once it is in another, or on another drive.
TEST(ResolutionMemoTest, AChangedTableIsResolvedAgainst) {
  DriveTable drives = boardDrives();
  ResolutionMemo memo(drives);
  EXPECT_EQ(memo.resolve("files.bbs").fullName, "C:\\MAX\\FILES.BBS");
  drives.setCurrentPath({"max", "uploads"});
  EXPECT_EQ(memo.resolve("files.bbs").fullName, "C:\\MAX\\UPLOADS\\FILES.BBS");
  drives.currentDrive = 'D';
  drives.currentDirectory.clear();
  drives.currentPath.clear();
  EXPECT_EQ(memo.resolve("files.bbs").fullName, "D:\\FILES.BBS");
  drives.roots['D' - 'A'].reset();
  EXPECT_THROW((void)memo.resolve("files.bbs"), RunError);
}

TEST(ResolutionMemoTest, ANameThatDoesNotResolveRaisesEveryTime) {
  const DriveTable drives = boardDrives();
  ResolutionMemo memo(drives);
  for (int i = 0; i < 2; ++i) {
    for (const auto& [name, number] : {std::pair{"E:ul.log", ErrorNumber::deviceUnavailable},
                                       std::pair{"abcdefghi.txt", ErrorNumber::badFileName}}) {
      try {
        (void)memo.resolve(name);
        ADD_FAILURE() << name << " resolved";
      } catch (const RunError& error) {
        EXPECT_EQ(error.number, number) << name;
      }
    }
  }
  EXPECT_EQ(memo.resolve("files.bbs").fullName, "C:\\MAX\\FILES.BBS");
}

}  // namespace
}  // namespace tagsmith
