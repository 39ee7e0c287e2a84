#include "runtime/names/directory_search.h"

#include <gtest/gtest.h>

#include "testing/host_paths_fixture.h"

namespace tagsmith {
namespace {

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

}  // namespace
}  // namespace tagsmith
