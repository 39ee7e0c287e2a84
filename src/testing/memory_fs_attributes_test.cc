// Extended attributes in the memory disk answer as Linux's do, so that a
// test of what a new file keeps says what it would keep on a real board.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "runtime/fs/access_list.h"
#include "runtime/fs/posix_fs.h"
#include "testing/memory_fs.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

using Tag = AccessList::Tag;

const std::string accessList = AccessList::valueOf({{Tag::owner, 6, 0},
                                                    {Tag::user, 6, 65534},
                                                    {Tag::group, 4, 0},
                                                    {Tag::mask, 6, 0},
                                                    {Tag::other, 0, 0}});

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MemoryFsAttributesTest, AttributesAndAccessListsAnswerAsLinuxDoes) {
  TestDir dir;
  PosixFileSystem posix;
  MemoryFileSystem memory;
  memory.makeDirectory(dir.path());
  {
    const HostHandle probe = posix.open(dir / "probe", HostAccess::write, true).value;
    const HostResult<void> set = posix.setExtendedAttribute(probe, "user.probe", "1");
    const HostResult<void> listed =
        posix.setExtendedAttribute(probe, "system.posix_acl_access", accessList);
    (void)posix.close(probe);
    if (!set.ok() || !listed.ok()) {
      GTEST_SKIP() << "the temporary directory's file system keeps no user attributes or access "
                      "lists (errno "
                   << set.errnoValue << ", " << listed.errnoValue << ")";
    }
  }
  for (HostFileSystem* fs :
       {static_cast<HostFileSystem*>(&memory), static_cast<HostFileSystem*>(&posix)}) {
    SCOPED_TRACE(fs == &memory ? "memory" : "posix");
    const HostHandle file = fs->open(dir / "files.bbs", HostAccess::write, true).value;
    ASSERT_TRUE(fs->setMode(file, 0644).ok());
    EXPECT_TRUE(fs->extendedAttributeNames(file).value.empty());
    EXPECT_EQ(fs->extendedAttribute(file, "user.sum").errnoValue, ENODATA);
    EXPECT_TRUE(fs->setExtendedAttribute(file, "user.sum", std::string("a\0b", 3)).ok());
    EXPECT_TRUE(fs->setExtendedAttribute(file, "user.empty", "").ok());
    EXPECT_EQ(fs->extendedAttribute(file, "user.sum").value, std::string("a\0b", 3));
    EXPECT_EQ(fs->extendedAttribute(file, "user.empty").value, "");
    // The list sets the permission bits: the group's are its mask.
    EXPECT_TRUE(fs->setExtendedAttribute(file, "system.posix_acl_access", accessList).ok());
    EXPECT_EQ(fs->status(dir / "files.bbs").value.mode, 0660U);
    EXPECT_EQ(fs->extendedAttribute(file, "system.posix_acl_access").value, accessList);
    EXPECT_EQ(sorted(fs->extendedAttributeNames(file).value),
              (std::vector<std::string>{"system.posix_acl_access", "user.empty", "user.sum"}));
    EXPECT_EQ(fs->setExtendedAttribute(file, "system.posix_acl_access", accessList.substr(0, 10))
                  .errnoValue,
              EINVAL);
    (void)fs->close(file);
  }
}

// Taken off by path, a link is not followed: Linux keeps no user.
// attribute on a link, and the file it leads to keeps its own.
TEST(MemoryFsAttributesTest, RemovalByPathAnswersAsLinuxDoes) {
  TestDir dir;
  PosixFileSystem posix;
  MemoryFileSystem memory;
  memory.makeDirectory(dir.path());
  for (HostFileSystem* fs :
       {static_cast<HostFileSystem*>(&memory), static_cast<HostFileSystem*>(&posix)}) {
    SCOPED_TRACE(fs == &memory ? "memory" : "posix");
    const std::string list = dir / (fs == &memory ? "files.bbs" : "FILES.BBS");
    const std::string link = list + ".link";
    const HostHandle file = fs->open(list, HostAccess::write, true).value;
    const HostResult<void> set = fs->setExtendedAttribute(file, "user.sum", "1");
    if (!set.ok()) {
      (void)fs->close(file);
      GTEST_SKIP() << "the temporary directory's file system keeps no user attributes (errno "
                   << set.errnoValue << ")";
    }
    if (fs == &memory) {
      memory.makeLink(link, list);
    } else {
      ASSERT_EQ(::symlink(list.c_str(), link.c_str()), 0);
    }
    EXPECT_EQ(fs->removeExtendedAttributeAt(link, "user.sum").errnoValue, EPERM);
    EXPECT_EQ(fs->extendedAttribute(file, "user.sum").value, "1");
    EXPECT_TRUE(fs->removeExtendedAttributeAt(list, "user.sum").ok());
    EXPECT_EQ(fs->extendedAttribute(file, "user.sum").errnoValue, ENODATA);
    EXPECT_EQ(fs->removeExtendedAttributeAt(list, "user.sum").errnoValue, ENODATA);
    EXPECT_EQ(fs->removeExtendedAttributeAt(dir / "gone.bbs", "user.sum").errnoValue, ENOENT);
    (void)fs->close(file);
  }
}

TEST(MemoryFsAttributesTest, OnlyRootOrTheOwnerSetWhatLinuxLetsThem) {
  MemoryFileSystem fs;
  fs.makeDirectory("/d");
  fs.runAs(1000, {100});
  const HostHandle own = fs.open("/d/own", HostAccess::write, true).value;
  EXPECT_TRUE(fs.setExtendedAttribute(own, "user.sum", "1").ok());
  EXPECT_TRUE(fs.setExtendedAttribute(own, "system.posix_acl_access", accessList).ok());
  EXPECT_EQ(fs.setExtendedAttribute(own, "security.label", "x").errnoValue, EPERM);
  EXPECT_EQ(fs.setExtendedAttribute(own, "trusted.x", "x").errnoValue, EPERM);

  fs.putFile("/d/theirs", "x");
  fs.setAttributes("/d/theirs", 2000, 100, 0644);
  const HostHandle theirs = fs.open("/d/theirs", HostAccess::read, false).value;
  EXPECT_EQ(fs.setExtendedAttribute(theirs, "system.posix_acl_access", accessList).errnoValue,
            EPERM);
  EXPECT_EQ(fs.setExtendedAttribute(theirs, "user.sum", "1").errnoValue, EACCES);

  // A disk mounted without access lists still shows one put there before.
  fs.refuseExtendedAttributes("system.posix_acl_access");
  EXPECT_EQ(fs.setExtendedAttribute(own, "system.posix_acl_access", accessList).errnoValue,
            EOPNOTSUPP);
  EXPECT_TRUE(fs.setExtendedAttribute(own, "user.other", "2").ok());
  EXPECT_EQ(fs.extendedAttributes("/d/own").size(), 3U);
}

}  // namespace
}  // namespace tagsmith
