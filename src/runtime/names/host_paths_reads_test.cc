// What a lookup costs the host: an upload directory may hold thousands of
// files, and one reading of it costs more than the copy of its list.
#include <gtest/gtest.h>

#include <string>

#include "runtime/names/host_paths.h"
#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

class HostPathsReadsTest : public ::testing::Test {
 protected:
  HostPathsReadsTest() {
    drives.roots['C' - 'A'] = "/c";
    drives.currentDrive = 'C';
    fs.putFile("/c/bbs/uploads/files.bbs", "list");
    fs.putFile("/c/bbs/uploads/NEWS.ZIP", "");
    fs.makeDirectory("/c/bbs/Other");
  }

  // Looks at an entry, following a link or not, and readings of a
  // directory.
  struct Cost {
    std::int64_t looks;
    std::int64_t listings;
  };
  std::int64_t looks() { return fs.calls(FsOp::status) + fs.calls(FsOp::linkStatus); }
  template <typename Lookup>
  Cost costOf(Lookup lookup) {
    const std::int64_t before = looks();
    const std::int64_t listings = fs.calls(FsOp::list);
    lookup();
    return {looks() - before, fs.calls(FsOp::list) - listings};
  }

  MemoryFileSystem fs;
  DriveTable drives;
  HostPaths paths{fs, drives};
};

TEST_F(HostPathsReadsTest, ADirectoryIsReadOnlyWhereNoneOfThreeSpellingsIsThere) {
  struct Case {
    const char* name;
    Presence presence;
    const char* path;  // what the lookup finds, or the name to create
    std::int64_t listings;
    std::int64_t looks;
  };
  constexpr Presence must = Presence::mustExist;
  constexpr Presence may = Presence::mayBeAbsent;
  for (const Case& c : {
           // Every component as spelled: one look, no listing.  (Where one
           // is not, the name as spelled and its directories as spelled are
           // looked at first, then the way down.)
           Case{R"(\bbs\uploads\files.bbs)", must, "/c/bbs/uploads/files.bbs", 0, 1},
           Case{R"(\bbs\uploads\NEWS.ZIP)", must, "/c/bbs/uploads/NEWS.ZIP", 0, 1},
           Case{R"(\bbs\uploads)", must, "/c/bbs/uploads", 0, 1},
           // A component not there as spelled is looked at in upper and in
           // lower case, not searched for.  The file found so through the
           // directories as spelled needs no look at them.
           Case{R"(\bbs\uploads\FILES.BBS)", must, "/c/bbs/uploads/files.bbs", 0, 2},
           // Where the directories are not there as spelled, the first
           // lookup of a run has looked in vain at the other spelling of the
           // file among them; the name, that spelling, the directories, then
           // the way down.
           Case{R"(\BBS\uploads\files.bbs)", must, "/c/bbs/uploads/files.bbs", 0, 7},
           Case{R"(\BBS\UPLOADS\FILES.BBS)", must, "/c/bbs/uploads/files.bbs", 0, 9},
           // Each spelling is looked at once: where the directories as
           // spelled are missing, the walk that reaches the last one's
           // parent as spelled does not look at it again.  Here the name,
           // its other spelling, the directories, bbs, uploads and each
           // spelling of the file.
           Case{R"(\bbs\UPLOADS\files.bbs)", must, "/c/bbs/uploads/files.bbs", 0, 6},
           Case{R"(\bbs\UPLOADS\filesa.bbs)", may, "/c/bbs/uploads/filesa.bbs", 0, 7},
           // A directory in mixed case is searched for, and a name that must
           // exist and is not there needs its directory read to rule out a
           // namesake in mixed case; one that may be absent does not.
           Case{R"(\bbs\other\files.bbs)", must, "/c/bbs/Other/files.bbs", 2, 7},
           Case{R"(\bbs\other\files.bbs)", may, "/c/bbs/Other/files.bbs", 1, 7},
           Case{R"(\bbs\uploads\filesa.bbs)", must, "/c/bbs/uploads/filesa.bbs", 1, 3},
           Case{R"(\bbs\uploads\filesa.bbs)", may, "/c/bbs/uploads/filesa.bbs", 0, 3},
       }) {
    SCOPED_TRACE(c.name);
    // Each the first lookup of a run.
    HostPaths paths{fs, drives};
    HostLocation found;
    const Cost cost =
        costOf([&] { found = paths.locate(resolveFileName(c.name, drives), c.presence); });
    EXPECT_EQ(found.failure, std::nullopt);
    EXPECT_EQ(found.path, c.path);
    EXPECT_EQ(cost.listings, c.listings);
    EXPECT_EQ(cost.looks, c.looks);
  }
}

// A board spells its directories in its log as they are on its disk, or
// never does: after the first lookup of a run, neither pays a look in vain.
TEST_F(HostPathsReadsTest, TheLookupAfterOneLooksFirstWhereThatOneFoundItsDirectories) {
  struct Step {
    const char* name;
    const char* path;
    std::int64_t looks;
  };
  constexpr const char* list = "/c/bbs/uploads/files.bbs";
  for (const Step& step : {
           Step{R"(\BBS\UPLOADS\FILES.BBS)", list, 9},
           Step{R"(\BBS\UPLOADS\FILES.BBS)", list, 8},
           Step{R"(\bbs\uploads\FILES.BBS)", list, 3},
           Step{R"(\bbs\uploads\FILES.BBS)", list, 2},
           // A name not there keeps the directories' spelling in mind.
           Step{R"(\bbs\uploads\FILESA.BBS)", "/c/bbs/uploads/filesa.bbs", 3},
           Step{R"(\bbs\uploads\FILES.BBS)", list, 2},
       }) {
    SCOPED_TRACE(step.name);
    HostLocation found;
    const Cost cost = costOf(
        [&] { found = paths.locate(resolveFileName(step.name, drives), Presence::mustExist); });
    EXPECT_EQ(found.path, step.path);
    EXPECT_EQ(cost.looks, step.looks);
  }
}

TEST_F(HostPathsReadsTest, DirectoriesThereAsSpelledCostOneStatusTogether) {
  const ResolvedName name = resolveFileName(R"(\bbs\uploads\filesa.bbs)", drives);
  HostLocation found;
  const Cost cost = costOf([&] { found = paths.directoryOf(name); });
  EXPECT_EQ(found.directory, "/c/bbs/uploads");
  EXPECT_EQ(cost.looks, 1);
  EXPECT_EQ(cost.listings, 0);
  EXPECT_EQ(costOf([&] { (void)paths.matchPlainFiles(name); }).listings, 1);
  EXPECT_EQ(costOf([&] {
              (void)paths.matchPlainFiles(resolveFileName(R"(\bbs\uploads\*.ZIP)", drives));
            }).listings,
            1);
}

}  // namespace
}  // namespace tagsmith
