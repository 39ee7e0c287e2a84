#include "testing/fatal_report.h"

#include <gtest/gtest.h>

#include <string>

namespace tagsmith {
namespace {

TEST(FatalReportTest, TellsAWholeReportAtTheEndFromOneCutShortOrFollowed) {
  const std::string whole =
      "\r\nPath/File access error in line 0 of module TAGSMITH at address 0A1B:002C\r\n";
  const struct {
    std::string output;
    bool has, hasText, ends, endsText;
  } cases[] = {
      {"screen" + whole, true, true, true, true},
      {"screen" + whole + "closing failed\r\n", true, true, false, false},
      {"screen\r\nPath/File access error in line 0 of module TAGSMITH at add", true, true, false,
       false},
      {"screen\r\nPath not found in line 0 of module TAGSMITH at address 0A1B:002C\r\n", true,
       false, true, false},
      {"screen\r\nPath/File access error in line 0 of module TAGSMITH at address 0A1B:02C\r\n",
       true, true, false, false},
      {"    All done....\r\n", false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hasFatalReport(c.output), c.has) << c.output;
    EXPECT_EQ(hasFatalReport(c.output, "Path/File access error"), c.hasText) << c.output;
    EXPECT_EQ(endsWithFatalReport(c.output), c.ends) << c.output;
    EXPECT_EQ(endsWithFatalReport(c.output, "Path/File access error"), c.endsText) << c.output;
  }
}

}  // namespace
}  // namespace tagsmith
