#include "testing/memory_fs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace tagsmith {
namespace {

class MemoryFsTest : public ::testing::Test {
 protected:
  int openOrFail(const std::string& path, HostAccess access, bool create = false) {
    const HostResult opened = fs.open(path, access, create);
    EXPECT_TRUE(opened.ok()) << path << " errno " << opened.error;
    return static_cast<int>(opened.value);
  }
  std::string readAll(int handle) {
    std::string out(1024, '\0');
    const HostResult read = fs.readAt(handle, 0, out.data(), out.size());
    EXPECT_TRUE(read.ok());
    out.resize(static_cast<std::size_t>(read.value));
    return out;
  }
  void write(int handle, std::int64_t offset, std::string_view bytes) {
    const HostResult written = fs.writeAt(handle, offset, bytes.data(), bytes.size());
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written.value, static_cast<std::int64_t>(bytes.size()));
  }

  MemoryFileSystem fs;
};

TEST_F(MemoryFsTest, OpenRefusalsGiveThePosixErrno) {
  fs.putFile("/bbs/ul.log", "x");
  fs.putFile("/bbs/ro.txt", "x");
  fs.setWritable("/bbs/ro.txt", false);
  fs.makeDirectory("/locked");
  fs.setWritable("/locked", false);
  const struct {
    const char* path;
    HostAccess access;
    bool create;
    int error;
  } cases[] = {
      {"/nowhere/ul.log", HostAccess::read, false, ENOENT},
      {"/nowhere/ul.log", HostAccess::write, true, ENOENT},
      {"/bbs/ul.log/x", HostAccess::read, false, ENOTDIR},
      {"/bbs/missing", HostAccess::read, false, ENOENT},
      {"/bbs/ro.txt", HostAccess::write, false, EACCES},
      {"/bbs/ro.txt", HostAccess::readWrite, true, EACCES},
      {"/bbs", HostAccess::write, false, EISDIR},
      {"/locked/new.txt", HostAccess::write, true, EACCES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs.open(c.path, c.access, c.create).error, c.error) << c.path;
  }
  EXPECT_EQ(fs.openHandles(), 0);
  EXPECT_TRUE(fs.open("/bbs/ro.txt", HostAccess::read, false).ok());
}

TEST_F(MemoryFsTest, AFileRemovedOrRenamedWhileOpenStaysReachableThroughItsHandle) {
  fs.putFile("/d/a", "alpha");
  fs.putFile("/d/b", "beta");
  const int a = openOrFail("/d/a", HostAccess::read);
  const int b = openOrFail("/d/b", HostAccess::readWrite);
  ASSERT_TRUE(fs.remove("/d/a").ok());
  ASSERT_TRUE(fs.renameNoReplace("/d/b", "/d/c").ok());
  EXPECT_EQ(readAll(a), "alpha");
  write(b, 4, "!");
  EXPECT_EQ(fs.fileBytes("/d/c"), "beta!");
  EXPECT_EQ(fs.fileBytes("/d/a"), std::nullopt);
  EXPECT_EQ(fs.fileBytes("/d/b"), std::nullopt);
}

TEST_F(MemoryFsTest, RemoveAndRenameFollowPosixRules) {
  fs.putFile("/d/ro", "keep?");
  fs.setWritable("/d/ro", false);
  fs.putFile("/d/files.bbs", "old");
  fs.putFile("/d/filesa.bbs", "new");
  // Unlinking asks the directory, not the file.
  EXPECT_TRUE(fs.remove("/d/ro").ok());
  EXPECT_EQ(fs.remove("/d").error, EISDIR);
  EXPECT_EQ(fs.remove("/d/ro").error, ENOENT);
  EXPECT_EQ(fs.renameNoReplace("/d/filesa.bbs", "/d/files.bbs").error, EEXIST);
  EXPECT_EQ(fs.renameNoReplace("/d/gone", "/d/x").error, ENOENT);
  EXPECT_EQ(fs.renameNoReplace("/d/filesa.bbs", "/e/x").error, ENOENT);
  EXPECT_EQ(fs.renameNoReplace("/d", "/d/sub").error, EINVAL);
  EXPECT_EQ(fs.fileBytes("/d/files.bbs"), "old");
  EXPECT_EQ(fs.fileBytes("/d/filesa.bbs"), "new");
}

TEST_F(MemoryFsTest, ListsEntriesInByteOrderAndReportsStatus) {
  fs.putFile("/d/b", "12");
  fs.putFile("/d/B", "");
  fs.makeDirectory("/d/a");
  int error = -1;
  const auto entries = fs.list("/d", error);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries[0].name, "B");
  EXPECT_EQ(entries[1].name, "a");
  EXPECT_EQ(entries[1].kind, HostKind::directory);
  EXPECT_EQ(entries[2].name, "b");
  fs.list("/d/b", error);
  EXPECT_EQ(error, ENOTDIR);
  const HostStatus status = fs.status("/d/b");
  EXPECT_EQ(status.kind, HostKind::regular);
  EXPECT_EQ(status.size, 2);
  EXPECT_TRUE(status.writable);
  EXPECT_EQ(fs.status("/d/none").error, ENOENT);
  EXPECT_EQ(fs.status("/d/b/c").error, ENOTDIR);
}

TEST_F(MemoryFsTest, TheNthCallOfAKindFailsAndOnlyThatOne) {
  fs.putFile("/f", "abc");
  fs.failCall(FsOp::open, 2, EMFILE);
  EXPECT_TRUE(fs.open("/f", HostAccess::read, false).ok());
  EXPECT_EQ(fs.open("/f", HostAccess::read, false).error, EMFILE);
  EXPECT_TRUE(fs.open("/f", HostAccess::read, false).ok());
  EXPECT_EQ(fs.calls(FsOp::open), 3);

  const int handle = openOrFail("/f", HostAccess::write);
  fs.shortWrite(1, 2);
  const HostResult shortened = fs.writeAt(handle, 0, "XYZ", 3);
  EXPECT_TRUE(shortened.ok());
  EXPECT_EQ(shortened.value, 2);
  EXPECT_EQ(fs.fileBytes("/f"), "XYc");
  fs.failCall(FsOp::writeAt, 1, ENOSPC);
  EXPECT_EQ(fs.writeAt(handle, 0, "Q", 1).error, ENOSPC);
  EXPECT_EQ(fs.fileBytes("/f"), "XYc");
}

TEST_F(MemoryFsTest, CountsMutationsAndAThrowingHookLeavesTheStateAfterTheOperation) {
  fs.putFile("/d/old", "old");
  const int handle = openOrFail("/d/new", HostAccess::write, true);   // 1: create
  write(handle, 0, "abc");                                            // 2
  ASSERT_TRUE(fs.sync(handle).ok());                                  // 3
  EXPECT_EQ(readAll(openOrFail("/d/old", HostAccess::read)), "old");  // reads count nothing
  EXPECT_EQ(fs.mutations(), 3);
  fs.afterMutation(5, [] { throw std::runtime_error("stop"); });
  ASSERT_TRUE(fs.remove("/d/old").ok());  // 4
  EXPECT_THROW((void)fs.renameNoReplace("/d/new", "/d/old"), std::runtime_error);
  EXPECT_EQ(fs.mutations(), 5);
  EXPECT_EQ(fs.fileBytes("/d/old"), "abc");
  EXPECT_EQ(fs.fileBytes("/d/new"), std::nullopt);
}

}  // namespace
}  // namespace tagsmith
