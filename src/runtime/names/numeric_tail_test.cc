#include "runtime/names/numeric_tail.h"

#include <gtest/gtest.h>

namespace tagsmith {
namespace {

TEST(NumericTailTest, OnlyLettersATildeAndDigitsMakeATail) {
  for (const char* dos : {"UPLOAD~1", "READ~12.TXT", "A~B~1"}) {
    EXPECT_TRUE(NumericTail::of(dos).has_value()) << dos;
  }
  for (const char* dos : {"UPLOAD", "~1", "UPLOAD~", "UP~1X", "UP~X1.TXT", ""}) {
    EXPECT_FALSE(NumericTail::of(dos).has_value()) << dos;
  }
}

TEST(NumericTailTest, ATailStandsForTheHostNamesItsLettersBeginAndWhoseExtensionItHas) {
  const struct {
    const char* tail;
    const char* hostName;
    bool standsFor;
  } cases[] = {
      {"UPLOAD~1", "Uploads Long Name", true},
      {"NEWFIL~3", "New Files", true},
      {"READ~2.TXT", "Read Me First.txt", true},
      // The extension is shortened to three, and the last dot begins it.
      {"READ~1.HTM", "read.me.html", true},
      {"UPLOAD~1", "upload.zip", false},
      {"READ~2.TXT", "Read Me First", false},
      {"UPLO~1", "UP.LOAD", false},
      {"GAMES~1", "Uploads", false},
      // A hidden host file has no DOS name.
      {"READ~1.TXT", ".readme.txt", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumericTail::of(c.tail)->standsFor(c.hostName), c.standsFor)
        << c.tail << " for " << c.hostName;
  }
}

}  // namespace
}  // namespace tagsmith
