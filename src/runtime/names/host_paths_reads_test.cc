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

  struct Cost {
    std::int64_t statuses;
    std::int64_t listings;
  };
  template <typename Lookup>
  Cost costOf(Lookup lookup) {
    const std::int64_t statuses = fs.calls(FsOp::status);
    const std::int64_t listings = fs.calls(FsOp::list);
    lookup();
    return {fs.calls(FsOp::status) - statuses, fs.calls(FsOp::list) - listings};
  }

  MemoryFileSystem fs;
  DriveTable drives;
  HostPaths paths{fs, drives};
};

TEST_F(HostPathsReadsTest, ADirectoryIsReadOnlyWhereNoEntryHasTheSpellingGiven) {
  struct Case {
    const char* name;
    const char* path;  // what the lookup finds, or the name to create
    std::int64_t listings;
    std::int64_t statuses;
  };
  for (const Case& c : {
           // Every component as spelled: one status, no listing.  (Where
           // one is not, the name as spelled and its directories as
           // spelled are looked at first, then the way down.)
           Case{R"(\bbs\uploads\files.bbs)", "/c/bbs/uploads/files.bbs", 0, 1},
           Case{R"(\bbs\uploads\NEWS.ZIP)", "/c/bbs/uploads/NEWS.ZIP", 0, 1},
           Case{R"(\bbs\uploads)", "/c/bbs/uploads", 0, 1},
           // Only the components not there as spelled are searched for,
           // each with one reading of its directory.
           Case{R"(\bbs\uploads\FILES.BBS)", "/c/bbs/uploads/files.bbs", 1, 2},
           Case{R"(\BBS\uploads\files.bbs)", "/c/bbs/uploads/files.bbs", 1, 5},
           Case{R"(\BBS\UPLOADS\FILES.BBS)", "/c/bbs/uploads/files.bbs", 3, 5},
           Case{R"(\bbs\other\files.bbs)", "/c/bbs/Other/files.bbs", 2, 5},
           // A name that is not there needs its directory read once to
           // rule out a namesake in other case.
           Case{R"(\bbs\uploads\filesa.bbs)", "/c/bbs/uploads/filesa.bbs", 1, 2},
       }) {
    HostLocation found;
    const Cost cost = costOf([&] { found = paths.locate(resolveFileName(c.name, drives)); });
    EXPECT_EQ(found.failure, std::nullopt) << c.name;
    EXPECT_EQ(found.path, c.path) << c.name;
    EXPECT_EQ(cost.listings, c.listings) << c.name;
    EXPECT_EQ(cost.statuses, c.statuses) << c.name;
  }
}

TEST_F(HostPathsReadsTest, DirectoriesThereAsSpelledCostOneStatusTogether) {
  const ResolvedName name = resolveFileName(R"(\bbs\uploads\filesa.bbs)", drives);
  HostLocation found;
  const Cost cost = costOf([&] { found = paths.directoryOf(name); });
  EXPECT_EQ(found.directory, "/c/bbs/uploads");
  EXPECT_EQ(cost.statuses, 1);
  EXPECT_EQ(cost.listings, 0);
  EXPECT_EQ(costOf([&] { (void)paths.matchPlainFiles(name); }).listings, 1);
  EXPECT_EQ(costOf([&] {
              (void)paths.matchPlainFiles(resolveFileName(R"(\bbs\uploads\*.ZIP)", drives));
            }).listings,
            1);
}

}  // namespace
}  // namespace tagsmith
