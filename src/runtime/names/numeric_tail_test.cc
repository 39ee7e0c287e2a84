#include "runtime/names/numeric_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    std::vector<std::string> standsFor;
    std::vector<std::string> other;
  } cases[] = {
      {"UPLOAD~1", {"Uploads Long Name", "Upload"}, {"upload.zip", "Uploa"}},
      {"NEWFIL~3", {"New Files"}, {"News"}},
      {"UPLO~1", {"Uploads"}, {"UP.LOAD"}},
      {"GAMES~1", {"Games Area"}, {"Uploads"}},
      {"READ~2.TXT", {"Read Me First.txt", "readme.TXT"}, {"Read Me First"}},
      // The extension is shortened to three, and the last dot begins it.
      {"READ~1.HTM", {"read.me.html"}, {"read.htm.bak"}},
      // A hidden host file has no DOS name.
      {"READ~1.TXT", {"readme.txt"}, {".readme.txt"}},
  };
  for (const auto& c : cases) {
    const NumericTail tail = *NumericTail::of(c.tail);
    for (const std::string& name : c.standsFor)
      EXPECT_TRUE(tail.standsFor(name)) << c.tail << " " << name;
    for (const std::string& name : c.other)
      EXPECT_FALSE(tail.standsFor(name)) << c.tail << " " << name;
  }
}

}  // namespace
}  // namespace tagsmith
