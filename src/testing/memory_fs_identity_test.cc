// What a status tells of which file a name leads to, and whether it
// changed: the memory disk must answer as Linux does, since a run decides
// from these whether a file is the one it left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "runtime/fs/posix_fs.h"
#include "testing/memory_fs.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

HostStatus statusOf(HostFileSystem& fs, const std::string& path) {
  const HostResult<HostStatus> status = fs.status(path);
  EXPECT_TRUE(status.ok()) << path;
  return status.value;
}

// Both disks hold "a" as a file with a second name "b".
void checkIdentity(HostFileSystem& fs, const std::string& a, const std::string& b,
                   const std::string& c) {
  const HostStatus first = statusOf(fs, a);
  EXPECT_EQ(first.links, 2U);
  EXPECT_EQ(statusOf(fs, b).inode, first.inode);
  EXPECT_EQ(statusOf(fs, b).links, 2U);

  const HostResult<HostHandle> opened = fs.open(b, HostAccess::write, false);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(fs.writeAt(opened.value, 0, "x", 1).ok());
  ASSERT_TRUE(fs.close(opened.value).ok());
  EXPECT_GT(statusOf(fs, a).changeTime, first.changeTime);

  ASSERT_TRUE(fs.remove(a).ok());
  EXPECT_EQ(statusOf(fs, b).links, 1U);
  const std::int64_t beforeRename = statusOf(fs, b).changeTime;
  ASSERT_TRUE(fs.renameNoReplace(b, c).ok());
  EXPECT_EQ(statusOf(fs, c).inode, first.inode);
  EXPECT_GE(statusOf(fs, c).changeTime, beforeRename);

  const HostResult<HostHandle> made = fs.open(a, HostAccess::write, true);
  ASSERT_TRUE(made.ok());
  ASSERT_TRUE(fs.close(made.value).ok());
  EXPECT_NE(statusOf(fs, a).inode, first.inode);
  EXPECT_EQ(statusOf(fs, a).links, 1U);
}

TEST(HostIdentity, LinksAndChangesAreToldOnTheDisk) {
  TestDir dir;
  dir.writeFile("a", "old");
  ASSERT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), 0);
  PosixFileSystem fs;
  checkIdentity(fs, dir / "a", dir / "b", dir / "c");
}

TEST(HostIdentity, LinksAndChangesAreToldInMemory) {
  MemoryFileSystem fs;
  fs.putFile("/board/a", "old");
  fs.makeHardLink("/board/a", "/board/b");
  checkIdentity(fs, "/board/a", "/board/b", "/board/c");
}

}  // namespace
}  // namespace tagsmith
