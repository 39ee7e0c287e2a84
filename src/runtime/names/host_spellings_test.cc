#include "runtime/names/host_spellings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"
#include "testing/host_paths_fixture.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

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

}  // namespace
}  // namespace tagsmith
