#include "runtime/names/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/fs/posix_fs.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

// C: is a real temporary directory; D: names one that is not there.
class HostPathsTest : public ::testing::Test {
 protected:
  HostPathsTest() {
    drives.roots['C' - 'A'] = dir.path();
    drives.roots['D' - 'A'] = dir / "no-such-drive";
    drives.currentDrive = 'C';
  }

  HostLocation locate(const std::string& name) {
    return paths.locate(resolveFileName(name, drives).fullName);
  }
  MatchedFiles match(const std::string& name) {
    return paths.matchPlainFiles(resolveFileName(name, drives).fullName);
  }

  TestDir dir;
  DriveTable drives;
  PosixFileSystem fs;
  HostPaths paths{fs, drives};
};

TEST_F(HostPathsTest, LowerCaseTreeIsFoundByUpperCaseNames) {
  dir.makeDirectory("bbs/uploads");
  dir.writeFile("bbs/uploads/files.bbs", "list");
  const HostLocation found = locate(R"(C:\BBS\UPLOADS\FILES.BBS)");
  EXPECT_EQ(found.failure, std::nullopt);
  EXPECT_TRUE(found.exists);
  EXPECT_EQ(found.kind, HostKind::regular);
  EXPECT_EQ(found.path, dir / "bbs/uploads/files.bbs");
  EXPECT_EQ(found.directory, dir / "bbs/uploads");
  EXPECT_EQ(locate(R"(c:/bbs/Uploads\files.bbs)").path, dir / "bbs/uploads/files.bbs");

  const HostLocation directory = locate(R"(\BBS\UPLOADS)");
  EXPECT_TRUE(directory.exists);
  EXPECT_EQ(directory.kind, HostKind::directory);
}

TEST_F(HostPathsTest, LongHostNamesAreReachedByTheirDosForm) {
  dir.makeDirectory("UploadsArea/New Files");
  dir.writeFile("UploadsArea/New Files/descriptions");
  EXPECT_EQ(locate(R"(\UPLOADSA.REA\NEW FILE.S\DESCRIPT.ION)").path,
            dir / "UploadsArea/New Files/descriptions");
  EXPECT_EQ(locate(R"(\uploadsarea\new files\descriptions)").path,
            dir / "UploadsArea/New Files/descriptions");
}

TEST_F(HostPathsTest, SymlinkedDirectoriesAreFollowed) {
  dir.makeDirectory("disk2/uploads");
  dir.writeFile("disk2/uploads/files.bbs");
  ASSERT_EQ(::symlink("disk2/uploads", (dir / "uploads").c_str()), 0);
  EXPECT_EQ(locate(R"(\UPLOADS\FILES.BBS)").path, dir / "uploads/files.bbs");
}

TEST_F(HostPathsTest, MissingPathsAndDrives) {
  dir.makeDirectory("bbs");
  dir.writeFile("bbs/files.bbs");
  struct Case {
    std::string name;
    int error;
  };
  for (const Case& c :
       {Case{R"(\NOPE\FILES.BBS)", 76}, Case{R"(\BBS\FILES.BBS\X)", 76},
        Case{R"(\NOPE\DEEPER\X)", 76}, Case{R"(\BBS\)", 76}, Case{R"(\)", 76},
        Case{R"(D:\UL.LOG)", 76}, Case{R"(E:\UL.LOG)", 68}, Case{R"(\B*\FILES.BBS)", 76}}) {
    EXPECT_EQ(numberValue(locate(c.name).failure.value_or(ErrorNumber{})), c.error) << c.name;
    EXPECT_FALSE(locate(c.name).exists) << c.name;
  }
}

TEST_F(HostPathsTest, MissingFileGetsItsLowerCaseName) {
  dir.makeDirectory("Max");
  const HostLocation created = locate(R"(\MAX\TGS.LOG)");
  EXPECT_EQ(created.failure, std::nullopt);
  EXPECT_FALSE(created.exists);
  EXPECT_EQ(created.kind, HostKind::missing);
  EXPECT_EQ(created.path, dir / "Max/tgs.log");
  EXPECT_EQ(created.directory, dir / "Max");
  EXPECT_EQ(locate(R"(\filesa.bbs)").path, dir / "filesa.bbs");
}

TEST_F(HostPathsTest, ExactCaseInsensitiveMatchWinsThenByteOrder) {
  // Both shorten to FILES.BBS and sort before every exact spelling.
  dir.writeFile("FILES.BBSX");
  dir.writeFile("FILES.BBSY");
  dir.writeFile("files.bbs");
  dir.writeFile("Files.bbs");
  EXPECT_EQ(locate("FILES.BBS").path, dir / "Files.bbs");
  dir.writeFile("FILES.BBS");
  EXPECT_EQ(locate("files.bbs").path, dir / "FILES.BBS");

  dir.writeFile("uploadsarea.txt");
  dir.writeFile("UPLOADSAREA");
  dir.writeFile("UploadsArea2");
  EXPECT_EQ(locate("UPLOADSA.REA").path, dir / "UPLOADSAREA");
}

TEST_F(HostPathsTest, WildcardsMatchPlainFilesOnly) {
  dir.writeFile("files.bbs");
  dir.writeFile("FILES.BAK");
  dir.writeFile("ul.log");
  dir.writeFile("readme");
  dir.writeFile("a");
  dir.writeFile("ab.c");
  dir.writeFile(".hidden.bbs");
  dir.writeFile("two.dots.bbs");
  dir.makeDirectory("sub.bbs");
  ::mkfifo((dir / "pipe.bbs").c_str(), 0600);
  ::symlink("files.bbs", (dir / "link.bbs").c_str());

  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"*.bbs", {"files.bbs", "link.bbs"}},
      {"*.*", {"FILES.BAK", "a", "ab.c", "files.bbs", "link.bbs", "readme", "ul.log"}},
      {"*", {"a", "readme"}},
      {"files.?a?", {"FILES.BAK"}},
      {"?????.B*", {"FILES.BAK", "files.bbs", "link.bbs"}},
      {"????.bbs", {"link.bbs"}},
      {"a?", {"a"}},
      {"a?.*", {"a", "ab.c"}},
      {"f*x.bbs", {"files.bbs"}},
      {"*.zip", {}}};
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& name : c.names) expected.push_back(dir / name);
    const MatchedFiles matched = match(c.pattern);
    EXPECT_EQ(matched.paths, expected) << c.pattern;
    EXPECT_EQ(matched.failure, std::nullopt) << c.pattern;
  }
}

TEST_F(HostPathsTest, PlainNameMatchesTheOneFileTheLookupPicks) {
  dir.writeFile("files.bbs");
  dir.writeFile("Files.bbs");
  dir.makeDirectory("uploads");
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::optional<ErrorNumber> failure;
  } cases[] = {
      {"FILES.BBS", {dir / "Files.bbs"}, std::nullopt},
      {"UPLOADS", {}, std::nullopt},
      {"missing.bbs", {}, std::nullopt},
      {R"(\NOPE\*.*)", {}, ErrorNumber::pathNotFound},
      {R"(E:\*.*)", {}, ErrorNumber::deviceUnavailable},
  };
  for (const auto& c : cases) {
    const MatchedFiles matched = match(c.name);
    EXPECT_EQ(matched.paths, c.paths) << c.name;
    EXPECT_EQ(matched.failure, c.failure) << c.name;
  }
}

}  // namespace
}  // namespace tagsmith
