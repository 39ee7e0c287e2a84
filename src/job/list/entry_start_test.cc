#include "job/list/entry_start.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tagsmith {
namespace {

TEST(EntryStartTest, StopsAtLinesBeginningWithTheNameInEitherCase) {
  const EntryStart mayBeEntry("Foo.ZIP");
  const LineStops stops = mayBeEntry.stops();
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

// Names shorter and longer than the eight bytes the copy compares itself,
// and bytes that are no letter, which match only themselves.
TEST(EntryStartTest, StopsAtNamesOfAnyLength) {
  const struct {
    std::string_view name;
    std::string_view line;
    bool stops;
  } cases[] = {
      {"1ST.TXT", "1st.txt", true},
      {"1ST.TXT", "!ST.TXT", false},
      {"A", "a", true},
      {"A", "b", false},
      {"LONGNAME.ZIP", "longname.zip x", true},
      {"LONGNAME.ZIP", "LONGNAME.ZIQ", false},
      {"LONGNAME.ZIP", "LONGNAME", false},
      {"\xE9T\xC9.ZIP", "\xE9t\xC9.zip", true},
      {"\xE9T\xC9.ZIP", "\xC9T\xC9.ZIP", false},
  };
  for (const auto& c : cases) {
    const EntryStart mayBeEntry(c.name);
    EXPECT_EQ(mayBeEntry.stops().stop(c.line.data(), c.line.size()), c.stops)
        << c.name << " " << c.line;
  }
}

}  // namespace
}  // namespace tagsmith
