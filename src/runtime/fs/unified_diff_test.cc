/*
 * Checks unifiedDiff in three ways: against exact text for small hand-made files, against the
 * patch program for random edits, and for hunk size on a long list. The table test pins the format
 * byte by byte. The patch test ignores the form and asks only that before plus diff gives after,
 * so a different but correct match still passes. It runs the real tool in a directory of its own
 * that the fixture makes and removes.
 */
#include "runtime/fs/unified_diff.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace tagsmith {
namespace {

// Both ends are included, so numbered(1, 3) gives three lines.
std::string numbered(int from, int to, std::string_view end = "\n") {
  std::string out;
  for (int i = from; i <= to; ++i) out += "line " + std::to_string(i) + std::string(end);
  return out;
}

TEST(UnifiedDiffTest, WritesTheHunksDiffWrites) {
  const std::string ten = numbered(1, 10);
  std::string tenChanged = ten;
  tenChanged.replace(tenChanged.find("line 5\n"), 7, "line five\n");
  const struct {
    const char* what;
    // nullopt is no file and an empty string is a file with no bytes; the two compare unequal, so
    // an empty file that appears still gets its two header lines, with no hunk.
    std::optional<std::string> before;
    std::optional<std::string> after;
    std::string diff;
  } cases[] = {
      {"the same bytes", ten, ten, ""},
      {"no file on either side", std::nullopt, std::nullopt, ""},
      {"one line changed, three lines of context", ten, tenChanged,
       "--- /b/f\n+++ /b/f\n@@ -2,7 +2,7 @@\n line 2\n line 3\n line 4\n-line 5\n+line five\n"
       " line 6\n line 7\n line 8\n"},
      {"a file that appears", std::nullopt, "a\r\nb\r\n",
       "--- /dev/null\n+++ /b/f\n@@ -0,0 +1,2 @@\n+a\r\n+b\r\n"},
      {"a file that vanishes", "a\r\n", std::nullopt,
       "--- /b/f\n+++ /dev/null\n@@ -1 +0,0 @@\n-a\r\n"},
      {"an empty file that appears", std::nullopt, "", "--- /dev/null\n+++ /b/f\n"},
      {"a line added at the end", "a\n", "a\nb\n", "--- /b/f\n+++ /b/f\n@@ -1 +1,2 @@\n a\n+b\n"},
      {"a last line without its line end", "a\nb", "a\nc",
       "--- /b/f\n+++ /b/f\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n"
       "\\ No newline at end of file\n"},
      {"only the line end added", "a", "a\n",
       "--- /b/f\n+++ /b/f\n@@ -1 +1 @@\n-a\n\\ No newline at end of file\n+a\n"},
      {"changes six lines apart share a hunk", numbered(1, 12),
       "line 1\nline 2\nX\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nY\nline 11\nline 12\n",
       "--- /b/f\n+++ /b/f\n@@ -1,12 +1,12 @@\n line 1\n line 2\n-line 3\n+X\n line 4\n line 5\n"
       " line 6\n line 7\n line 8\n line 9\n-line 10\n+Y\n line 11\n line 12\n"},
      {"changes seven lines apart get two hunks", numbered(1, 13),
       "line 1\nX\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\nY\nline 11\nline 12\n"
       "line 13\n",
       "--- /b/f\n+++ /b/f\n@@ -1,5 +1,5 @@\n line 1\n-line 2\n+X\n line 3\n line 4\n line 5\n"
       "@@ -7,7 +7,7 @@\n line 7\n line 8\n line 9\n-line 10\n+Y\n line 11\n line 12\n line 13\n"},
      {"a moved line is taken out and put in again", "a\nb\nc\n", "b\nc\na\n",
       "--- /b/f\n+++ /b/f\n@@ -1,3 +1,3 @@\n-a\n b\n c\n+a\n"},
      {"repeated lines with no unique anchor", "x\nx\nx\n", "x\ny\nx\n",
       "--- /b/f\n+++ /b/f\n@@ -1,3 +1,3 @@\n x\n-x\n+y\n x\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unifiedDiff("/b/f", c.before, c.after), c.diff) << c.what;
  }
}

// The proof that matters: patch makes the after side out of the before side
// and the diff, for edits of every kind at random places.
class UnifiedDiffPatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves directory empty, which TearDown tests, as it runs after a skip too.
    if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no patch";
    // The process id keeps test processes that run at the same time out of each other's files.
    directory = std::filesystem::temp_directory_path() /
                ("unified_diff_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
  }
  void TearDown() override {
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }

  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // patch is started.
  static void put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string get(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path directory;
};

TEST_F(UnifiedDiffPatchTest, PatchTurnsBeforeIntoAfter) {
  // The fixed seed makes the same files on every run, so a failing round number can be reproduced.
  std::mt19937 random(12);
  // Few distinct lines, so many repeat and cannot be anchors. Taking out "-- area --" writes "---
  // area --", which looks like a file header and is read rightly only if the hunk's counts are
  // right.
  const std::vector<std::string> vocabulary = {"A.ZIP  one\r\n", "B.ZIP  two\r\n", "\r\n",
                                               "-- area --\r\n", "C.ZIP  three\r\n"};
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> lines;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      std::string line = "L";
      line += std::to_string(random() % 30);
      line += "\r\n";
      lines.push_back(random() % 3 == 0 ? vocabulary[random() % vocabulary.size()] : line);
    }
    std::vector<std::string> edited = lines;
    for (int edit = static_cast<int>(random() % 6); edit > 0; --edit) {
      // May be one past the last line: an insertion then appends, while the other two edits do
      // nothing.
      const std::size_t at = edited.empty() ? 0 : random() % (edited.size() + 1);
      switch (random() % 3) {
        case 0:
          edited.insert(edited.begin() + static_cast<long>(at), "new\r\n");
          break;
        case 1:
          if (at < edited.size()) edited.erase(edited.begin() + static_cast<long>(at));
          break;
        default:
          if (at < edited.size()) edited[at].insert(0, 1, '*');
      }
    }
    std::string before;
    for (const auto& line : lines) before += line;
    std::string after;
    for (const auto& line : edited) after += line;
    // Only the LF goes, the CR stays, so the last line differs from its before side even when no
    // edit touched it.
    if (round % 5 == 0 && !after.empty()) after.pop_back();  // no LF at the end

    const std::filesystem::path file = directory / "files.bbs";
    put(file, before);
    put(directory / "change.diff", unifiedDiff(file.string(), before, after));
    // Without fuzz, and with what patch says kept: a hunk it had to look
    // for elsewhere ("offset") names the wrong lines.
    const std::string command = "patch --fuzz=0 --no-backup-if-mismatch -i '" +
                                (directory / "change.diff").string() + "' '" + file.string() +
                                "' >'" + (directory / "said").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "round " << round;
    ASSERT_EQ(get(directory / "said").find("offset"), std::string::npos) << "round " << round;
    ASSERT_EQ(get(file), after) << "round " << round;
  }
}

TEST(UnifiedDiffTest, AThousandLineListWithTwoChangesGivesTwoSmallHunks) {
  const std::string before = numbered(1, 1000, "\r\n");
  std::string after = before;
  after.replace(after.find("line 100\r\n"), 10, "line 100 tagged\r\n");
  after.replace(after.find("line 900\r\n"), 10, "line 900 tagged\r\n");
  const std::string diff = unifiedDiff("/b/files.bbs", before, after);
  EXPECT_NE(diff.find("@@ -97,7 +97,7 @@\n"), std::string::npos) << diff;
  EXPECT_NE(diff.find("@@ -897,7 +897,7 @@\n"), std::string::npos) << diff;
  // Two header lines, then per hunk its @@ line, six lines of context, one removal and one
  // addition.
  EXPECT_EQ(std::count(diff.begin(), diff.end(), '\n'), 2 + 2 * 9);
}

}  // namespace
}  // namespace tagsmith
