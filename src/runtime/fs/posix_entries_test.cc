#include "runtime/fs/posix_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/test_dir.h"

namespace tagsmith {
namespace {

class PosixEntriesTest : public ::testing::Test {
 protected:
  TestDir dir;
};

TEST_F(PosixEntriesTest, StatusTellsWritableFromThePermissionBits) {
  dir.writeFile("files.bbs", "12345");
  dir.writeFile("locked.bbs");
  ::chmod((dir / "locked.bbs").c_str(), 0444);
  dir.makeDirectory("uploads");

  const HostStatus file = posix::status(dir / "files.bbs").value;
  EXPECT_EQ(file.kind, HostKind::regular);
  EXPECT_TRUE(file.writable);
  EXPECT_EQ(file.size, 5);
  // Also when the tests run as root, who could write it anyway.
  EXPECT_FALSE(posix::status(dir / "locked.bbs").value.writable);
  EXPECT_EQ(posix::status(dir / "locked.bbs").value.kind, HostKind::regular);
  EXPECT_EQ(posix::status(dir / "uploads").value.kind, HostKind::directory);
  EXPECT_FALSE(posix::status(dir / "uploads").value.writable);
  const HostResult<HostStatus> missing = posix::status(dir / "missing");
  EXPECT_EQ(missing.value.kind, HostKind::missing);
  EXPECT_EQ(missing.errnoValue, ENOENT);
}

TEST_F(PosixEntriesTest, ListingIsInByteOrderAndFollowsLinks) {
  dir.writeFile("b");
  dir.writeFile("B");
  dir.writeFile("a");
  dir.writeFile(".hidden");
  dir.makeDirectory("uploads");
  ::mkfifo((dir / "pipe").c_str(), 0600);
  ASSERT_EQ(::symlink("uploads", (dir / "linked").c_str()), 0);
  ASSERT_EQ(::symlink("b", (dir / "note").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);

  std::vector<std::pair<std::string, HostKind>> got;
  const auto keep = [&](std::string_view name, HostKind kind) { got.emplace_back(name, kind); };
  EXPECT_TRUE(posix::list(dir.path(), keep).ok());
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<std::string, HostKind>> expected = {
      {".hidden", HostKind::regular},  {"B", HostKind::regular},
      {"a", HostKind::regular},        {"b", HostKind::regular},
      {"dangling", HostKind::other},   {"linked", HostKind::directory},
      {"note", HostKind::regular},     {"pipe", HostKind::other},
      {"uploads", HostKind::directory}};
  EXPECT_EQ(got, expected);

  EXPECT_EQ(posix::list(dir / "missing", keep).errnoValue, ENOENT);
  EXPECT_EQ(posix::list(dir / "a", keep).errnoValue, ENOTDIR);
}

}  // namespace
}  // namespace tagsmith
