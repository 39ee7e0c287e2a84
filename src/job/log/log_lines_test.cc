#include "job/log/log_lines.h"

#include <gtest/gtest.h>

namespace tagsmith {
namespace {

TEST(LogLinesTest, AMarkedOrBlankLineIsNoNewUpload) {
  const struct {
    const char* line;
    bool marked;
    bool blank;
    bool newUpload;
  } cases[] = {
      {"Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00", false, false, true},
      {"*Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00", true, false, false},
      {"**twice", true, false, false},
      {" *a mark not in front", false, false, true},
      {"", false, true, false},
      {" \t ", false, true, false},
      {"*", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(isMarked(c.line), c.marked);
    EXPECT_EQ(isBlank(c.line), c.blank);
    EXPECT_EQ(isNewUpload(c.line), c.newUpload);
    EXPECT_TRUE(isMarked(markedLine(c.line)));
  }
  EXPECT_EQ(markedLine("a"), Text("*a"));
  EXPECT_EQ(markedLine("*a"), Text("*a")) << "a marked line keeps its one mark";
}

}  // namespace
}  // namespace tagsmith
