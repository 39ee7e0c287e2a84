#include "job/list/entry_start.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tagsmith {
namespace {

TEST(EntryStartTest, StopsAtLinesBeginningWithTheNameInEitherCase) {
  const EntryStart mayBeEntry("Foo.ZIP");
  const LineStops stops = mayBeEntry.stops();
  EXPECT_EQ(stops.first, 'F');
  EXPECT_EQ(stops.alsoFirst, 'f');
  const struct {
    std::string_view line;
    bool stops;
  } cases[] = {
      {"FOO.ZIP  a file", true},
      {"foo.zip", true},
      // Only a beginning: namesFile tells the entry from a longer name.
      {"fOo.zIp2 another", true},
      {"FOO.ZI", false},
      {" FOO.ZIP", false},
      {"", false},
      // Only a to z fold: @ is the byte before A.
      {"FOO@ZIP", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stops.stop(c.line.data(), c.line.size()), c.stops) << c.line;
  }
}

TEST(EntryStartTest, NameWithoutALetterFirstHasOneFirstByte) {
  const EntryStart mayBeEntry("1ST.TXT");
  const LineStops stops = mayBeEntry.stops();
  EXPECT_EQ(stops.first, '1');
  EXPECT_EQ(stops.alsoFirst, '1');
  EXPECT_TRUE(stops.stop("1st.txt", 7));
}

}  // namespace
}  // namespace tagsmith
