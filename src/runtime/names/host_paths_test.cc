#include "runtime/names/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/base/run_error.h"
#include "testing/host_paths_fixture.h"

namespace tagsmith {
namespace {

TEST_F(HostPathsTest, LowerCaseTreeIsFoundByUpperCaseNames) {
  dir.makeDirectory("bbs/uploads");
  dir.writeFile("bbs/uploads/files.bbs", "list");
  expectLocated(locate(R"(C:\BBS\UPLOADS\FILES.BBS)"), HostKind::regular,
                dir / "bbs/uploads/files.bbs", dir / "bbs/uploads");
  EXPECT_EQ(locate(R"(c:/bbs/Uploads\files.bbs)").path, dir / "bbs/uploads/files.bbs");

  const HostLocation directory = locate(R"(\BBS\UPLOADS)");
  EXPECT_TRUE(directory.exists);
  EXPECT_EQ(directory.kind, HostKind::directory);
}

TEST_F(HostPathsTest, SymlinkedDirectoriesAreFollowed) {
  dir.makeDirectory("disk2/uploads");
  dir.writeFile("disk2/uploads/files.bbs");
  // The link's target is relative to the directory holding the link. The path found keeps the
  // link's own name instead of the disk2 directory behind it.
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
  // Besides missing directories, error 76 covers a file used as a directory (FILES.BBS\X), a name
  // that ends in a backslash and so has no last component, and a wildcard in a directory
  // component, even though B* would fit the existing bbs.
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
  expectLocated(locate(R"(\MAX\TGS.LOG)"), HostKind::missing, dir / "Max/tgs.log", dir / "Max");
  EXPECT_EQ(locate(R"(\filesa.bbs)").path, dir / "filesa.bbs");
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
  ASSERT_EQ(::symlink("files.bbs", (dir / "link.bbs").c_str()), 0);

  struct Case {
    std::string pattern;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"*.bbs", {"files.bbs", "link.bbs", "two.dots.bbs"}},
      {"*.*",
       {"FILES.BAK", "a", "ab.c", "files.bbs", "link.bbs", "readme", "two.dots.bbs", "ul.log"}},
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
  dir.writeFile("READ.ME");
  dir.writeFile("read.me");
  dir.makeDirectory("uploads");
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::optional<ErrorNumber> failure;
  } cases[] = {
      {"files.bbs", {dir / "files.bbs"}, std::nullopt},
      {"FILES.BBS", {dir / "files.bbs"}, std::nullopt},
      {"Read.Me", {}, ErrorNumber::pathFileAccessError},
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
