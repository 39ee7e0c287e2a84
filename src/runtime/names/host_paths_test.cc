#include "runtime/names/host_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/base/run_error.h"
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

  HostLocation locate(const std::string& name, Presence presence = Presence::mustExist) {
    return paths.locate(resolveFileName(name, drives), presence);
  }
  MatchedFiles match(const std::string& name) {
    return paths.matchPlainFiles(resolveFileName(name, drives));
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

TEST_F(HostPathsTest, LongHostNamesAreReachedByTheirDosFormOrTheirOwnName) {
  dir.makeDirectory("UploadsArea/New Files");
  dir.writeFile("UploadsArea/New Files/descriptions");
  EXPECT_EQ(locate(R"(\UPLOADSA.REA\NEWFILES\DESCRIPT.ION)").path,
            dir / "UploadsArea/New Files/descriptions");
  EXPECT_EQ(locate(R"(\uploadsarea\new files\descriptions)").path,
            dir / "UploadsArea/New Files/descriptions");
  EXPECT_EQ(locate(R"(\UPLOAD~1\NEWFIL~3\DESCRIPT.ION)").path,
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

// A name that may be absent is absent when none of its three spellings is
// there: a namesake in mixed case is left alone, where a name that must
// exist finds it.  A link that leads nowhere is an entry under any.
TEST_F(HostPathsTest, ANameThatMayBeAbsentIsLookedAtUnderItsThreeSpellingsOnly) {
  dir.makeDirectory("Max");
  dir.writeFile("Max/Tgs.Old");
  const HostLocation absent = locate(R"(\MAX\TGS.OLD)", Presence::mayBeAbsent);
  EXPECT_EQ(absent.failure, std::nullopt);
  EXPECT_FALSE(absent.exists);
  EXPECT_EQ(absent.path, dir / "Max/tgs.old");
  EXPECT_EQ(locate(R"(\MAX\TGS.OLD)").path, dir / "Max/Tgs.Old");

  ASSERT_EQ(::symlink("nowhere", (dir / "Max/FILESA.BBS").c_str()), 0);
  for (const Presence presence : {Presence::mustExist, Presence::mayBeAbsent}) {
    const HostLocation dangling = locate(R"(\MAX\filesa.bbs)", presence);
    EXPECT_TRUE(dangling.exists);
    EXPECT_EQ(dangling.kind, HostKind::other);
    EXPECT_EQ(dangling.path, dir / "Max/FILESA.BBS");
  }
}

// Two spellings that lead to one file, as on a file system that folds
// case, are that file under the first spelling that reached it.
TEST_F(HostPathsTest, SpellingsOfOneFileAreNoAmbiguity) {
  dir.writeFile("FILES.BBS", "list");
  ASSERT_EQ(::link((dir / "FILES.BBS").c_str(), (dir / "files.bbs").c_str()), 0);
  const HostLocation found = locate(R"(\Files.bbs)", Presence::mayBeAbsent);
  EXPECT_EQ(found.failure, std::nullopt);
  EXPECT_TRUE(found.candidates.empty());
  EXPECT_EQ(found.path, dir / "FILES.BBS");
}

// The given spelling, then the one file its upper- and lower-case
// spellings reach, then a unique case-blind match, then a unique short form
// or numeric tail; several at the first level that has any are ambiguous,
// and every one of them is named.
TEST_F(HostPathsTest, TheGivenSpellingThenAUniqueMatchOrTheNameIsAmbiguous) {
  const struct {
    std::vector<std::string> entries;
    std::string name;
    std::string found;                    // "" when ambiguous or missing
    std::vector<std::string> candidates;  // when ambiguous
  } cases[] = {
      {{"FILES.BBS", "Files.bbs", "files.bbs"}, "Files.bbs", "Files.bbs", {}},
      {{"FILES.BBS", "files.bbs"}, "files.bbs", "files.bbs", {}},
      {{"FILES.BBS"}, "files.bbs", "FILES.BBS", {}},
      // A namesake in mixed case is not looked for where a spelling the
      // tools make is there.
      {{"FILES.BBS", "Files.bbs"}, "files.bbs", "FILES.BBS", {}},
      {{"FILES.BBS", "files.bbs"}, "Files.bbs", "", {"FILES.BBS", "files.bbs"}},
      {{"FiLeS.bbs", "Files.bbs"}, "files.bbs", "", {"FiLeS.bbs", "Files.bbs"}},
      {{"Files.Bbs"}, "FILES.BBS", "Files.Bbs", {}},
      {{"uploadsarea", "UPLOADSA.REA"}, "uploadsarea", "uploadsarea", {}},
      {{"uploadsarea"}, "UPLOADSA.REA", "uploadsarea", {}},
      // A case-blind match of the whole name comes before any short form.
      {{"UploadsArea2", "uploadsa.rea"}, "UPLOADSA.REA", "uploadsa.rea", {}},
      {{"uploadsarea", "UploadsAreas"}, "UPLOADSA.REA", "", {"UploadsAreas", "uploadsarea"}},
      {{"Uploads Long Name", "Games"}, "UPLOAD~1", "Uploads Long Name", {}},
      {{"Read Me First.txt", "readme"}, "readme~2.txt", "Read Me First.txt", {}},
      {{"Uploads Long Name", "Uploads Other"},
       "UPLOAD~1",
       "",
       {"Uploads Long Name", "Uploads Other"}},
      {{"Uploads Long Name"}, "UPLOAD~1.ZIP", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDir here;
    drives.roots['C' - 'A'] = here.path();
    for (const std::string& entry : c.entries) here.writeFile(entry);
    const HostLocation where = locate("\\" + c.name);
    std::vector<std::string> candidates;
    for (const std::string& name : c.candidates) candidates.push_back(here / name);
    EXPECT_EQ(where.candidates, candidates);
    EXPECT_EQ(where.failure,
              candidates.empty() ? std::nullopt : std::optional(ErrorNumber::pathFileAccessError));
    EXPECT_EQ(where.exists, !c.found.empty());
    if (!c.found.empty()) {
      EXPECT_EQ(where.path, here / c.found);
    }
  }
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
