/*
 * Checks the edges of the Text operations: where a result is clamped, where error 5 is raised, and
 * that a NUL or a trailing blank counts like any other byte. The lambdas passed to errorOf each
 * hold one call that must raise.
 */
#include "runtime/base/text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/base/run_error.h"
#include "testing/error_of.h"

namespace tagsmith {
namespace {

TEST(TextTest, MidPartClampsPastTheEndAndRefusesNegativeArguments) {
  const Text abc = "ABC";
  // Start 4 is the first position past the end of three bytes, and already gives an empty text.
  EXPECT_EQ(midPart(abc, 4, 2), Text(""));
  EXPECT_EQ(midPart(abc, 2, 9), Text("BC"));
  EXPECT_EQ(midPart(abc, 3, 0), Text(""));
  EXPECT_EQ(midPart(abc, 9, 0), Text(""));
  EXPECT_EQ(errorOf([&] { midPart(abc, 0, -1); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(errorOf([&] { midPart(abc, 0, 1); }), ErrorNumber::illegalFunctionCall);
  // A negative count is refused even where the start alone would have given an empty text.
  EXPECT_EQ(errorOf([&] { midPart(abc, 9, -1); }), ErrorNumber::illegalFunctionCall);
  for (int n = 0; n <= 4; ++n) EXPECT_EQ(midPart(abc, 1, n), leftPart(abc, n)) << n;
}

TEST(TextTest, LeftPartAndSpaces) {
  EXPECT_EQ(leftPart("", 1), Text(""));
  EXPECT_FALSE(leftPart("", 1) == Text("*"));
  EXPECT_EQ(leftPart("*abc", 1), Text("*"));
  EXPECT_EQ(errorOf([] { leftPart("abc", -1); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(spaces(0), Text(""));
  EXPECT_EQ(spaces(3), Text("   "));
  EXPECT_EQ(errorOf([] { spaces(-1); }), ErrorNumber::illegalFunctionCall);
}

TEST(TextTest, FindTextIsFirstCaseSensitiveOccurrence) {
  EXPECT_EQ(findText("", ""), 0);
  EXPECT_EQ(findText("", "UL"), 0);
  EXPECT_EQ(findText("abc", ""), 1);
  EXPECT_EQ(findText("paul ul", "UL"), 0);
  EXPECT_EQ(findText("PAUL UL x", "UL"), 3);
  EXPECT_EQ(findText("UL", "ULX"), 0);
}

TEST(TextTest, BytesAreKeptWholeNulIncluded) {
  // The explicit length 3 carries the NUL in; Text("a\0b") would stop at it and hold one byte.
  const Text withNul = Text::fromBytes(std::string_view("a\0b", 3));
  EXPECT_EQ(textLength(withNul), 3);
  EXPECT_EQ(findText(withNul, "b"), 3);
  EXPECT_FALSE(withNul == Text("a"));
  EXPECT_FALSE(Text("ab") == Text("ab "));
}

TEST(TextTest, ConcatenationStopsAtTheLengthLimit) {
  // 16384 + 16384 is 32768, one byte past the limit, while 16384 + 16383 below is exactly 32767
  // and is accepted.
  const Text half = Text::fromBytes(std::string(16384, 'x'));
  EXPECT_EQ(errorOf([&] { half + half; }), ErrorNumber::illegalFunctionCall);
  const Text rest = Text::fromBytes(std::string(16383, 'y'));
  EXPECT_EQ(textLength(half + rest), Text::maxLength);
  EXPECT_EQ(Text("*") + Text("line"), Text("*line"));
  EXPECT_EQ(errorOf([] { Text::fromBytes(std::string(32768, 'z')); }),
            ErrorNumber::illegalFunctionCall);
}

}  // namespace
}  // namespace tagsmith
