#include "job/list/list_spelling.h"

#include <gtest/gtest.h>

namespace tagsmith {
namespace {

TEST(ListSpellingTest, ASpellingOfTheListComesBackAsItWasAndNoOtherNameIsKept) {
  for (const char* spelling : {"files.bbs", "FILES.BBS", "Files.Bbs", "fILES.bBS"}) {
    SCOPED_TRACE(spelling);
    const auto capitals = capitalsOf(spelling);
    ASSERT_TRUE(capitals.has_value());
    EXPECT_EQ(spellingWithCapitals(*capitals), spelling);
  }
  for (const char* other : {"games.bbs", "files.bb", "files.bbs~", "FILES~1.BBS", ""}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(capitalsOf(other).has_value());
  }
}

}  // namespace
}  // namespace tagsmith
