#include "runtime/names/dos_wildcards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagsmith {
namespace {

// Field by field, the way DOS matched, not the way a host glob does.
TEST(DosWildcardsTest, PatternsMatchFieldByField) {
  const struct {
    const char* pattern;
    std::vector<std::string> matching;
    std::vector<std::string> other;
  } cases[] = {
      {"A?", {"A", "AB"}, {"ABC", "A.B", "B"}},
      {"*", {"README", "A"}, {"A.B", "READ.ME"}},
      {"*.*", {"README", "A.B", "FILES.BBS"}, {}},
      // What follows a "*" in its field is never looked at.
      {"F*X.BBS", {"FILES.BBS", "F.BBS"}, {"FILES.BAK", "XF.BBS"}},
      {"FILES.?A?", {"FILES.BAK", "FILES.CAT"}, {"FILES.BBS", "FILES"}},
      {"*.?", {"A", "A.B"}, {"A.BC"}},
      {"FILES.BBS", {"FILES.BBS"}, {"FILES.BB", "FILE.BBS"}},
  };
  for (const auto& c : cases) {
    const WildcardPattern pattern(c.pattern);
    for (const std::string& name : c.matching) {
      EXPECT_TRUE(pattern.matches(name)) << c.pattern << " and " << name;
    }
    for (const std::string& name : c.other) {
      EXPECT_FALSE(pattern.matches(name)) << c.pattern << " and " << name;
    }
  }
}

TEST(DosWildcardsTest, OnlyAStarOrAQuestionMarkIsAWildcard) {
  EXPECT_TRUE(hasWildcard("*.BBS"));
  EXPECT_TRUE(hasWildcard("FILES.?A?"));
  EXPECT_FALSE(hasWildcard("FILES.BBS"));
  EXPECT_FALSE(hasWildcard("[A].BBS"));
}

}  // namespace
}  // namespace tagsmith
