#include "testing/memory_fs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

namespace tagsmith {
namespace {

class MemoryFsTest : public ::testing::Test {
 protected:
  HostHandle openOrFail(const std::string& path, HostAccess access, bool create = false) {
    const HostResult<HostHandle> opened = fs.open(path, access, create);
    EXPECT_TRUE(opened.ok()) << path << " errno " << opened.errnoValue;
    return opened.value;
  }
  std::string readAll(HostHandle handle) {
    std::string out(1024, '\0');
    const HostResult<std::size_t> read = fs.readAt(handle, 0, out.data(), out.size());
    EXPECT_TRUE(read.ok());
    out.resize(read.value);
    return out;
  }
  // A short write still reports ok(), so the count is compared as well.
  void write(HostHandle handle, std::int64_t offset, std::string_view bytes) {
    const HostResult<std::size_t> written = fs.writeAt(handle, offset, bytes.data(), bytes.size());
    ASSERT_TRUE(written.ok());
    ASSERT_EQ(written.value, bytes.size());
  }

  MemoryFileSystem fs;
};

TEST_F(MemoryFsTest, OpenRefusalsGiveThePosixErrno) {
  fs.putFile("/bbs/ul.log", "x");
  fs.putFile("/bbs/ro.txt", "x");
  fs.setWritable("/bbs/ro.txt", false);
  fs.makeDirectory("/locked");
  fs.setWritable("/locked", false);
  // With create set the file must be new, so ro.txt gives EEXIST even though it is also read-only.
  // A path that runs through a regular file gives ENOTDIR, while a missing component gives ENOENT.
  const struct {
    const char* path;
    HostAccess access;
    bool create;
    int errnoValue;
  } cases[] = {
      {"/nowhere/ul.log", HostAccess::read, false, ENOENT},
      {"/nowhere/ul.log", HostAccess::write, true, ENOENT},
      {"/bbs/ul.log/x", HostAccess::read, false, ENOTDIR},
      {"/bbs/missing", HostAccess::read, false, ENOENT},
      {"/bbs/ro.txt", HostAccess::write, false, EACCES},
      {"/bbs/ro.txt", HostAccess::readWrite, true, EEXIST},
      {"/bbs", HostAccess::write, false, EISDIR},
      {"/locked/new.txt", HostAccess::write, true, EACCES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fs.open(c.path, c.access, c.create).errnoValue, c.errnoValue) << c.path;
  }
  // A refused open must not leave a handle behind.
  EXPECT_EQ(fs.openHandles(), 0);
  EXPECT_TRUE(fs.open("/bbs/ro.txt", HostAccess::read, false).ok());
}

TEST_F(MemoryFsTest, AFileRemovedOrRenamedWhileOpenStaysReachableThroughItsHandle) {
  fs.putFile("/d/a", "alpha");
  fs.putFile("/d/b", "beta");
  const HostHandle a = openOrFail("/d/a", HostAccess::read);
  const HostHandle b = openOrFail("/d/b", HostAccess::readWrite);
  // Both handles are opened before the names change: a handle refers to the file itself, not to
  // its path, so the removed file can still be read and a write through b shows up under /d/c.
  ASSERT_TRUE(fs.remove("/d/a").ok());
  ASSERT_TRUE(fs.renameNoReplace("/d/b", "/d/c").ok());
  EXPECT_EQ(readAll(a), "alpha");
  write(b, 4, "!");
  EXPECT_EQ(fs.fileBytes("/d/c"), "beta!");
  EXPECT_EQ(fs.fileBytes("/d/a"), std::nullopt);
  EXPECT_EQ(fs.fileBytes("/d/b"), std::nullopt);
}

TEST_F(MemoryFsTest, WritersAreHeldOffAsALeaseHoldsThem) {
  fs.putFile("/d/files.bbs", "A");
  fs.setAttributes("/d/files.bbs", 8, 8, 0644);
  const HostHandle reader = openOrFail("/d/files.bbs", HostAccess::read);
  const HostHandle writer = fs.openOrCreate("/d/files.bbs", HostAccess::write).value;
  // Only a handle that reads alone holds writers off, and while another
  // writes, only once the wait has seen it done.
  EXPECT_EQ(fs.holdOffWriters(writer, WriterWait{std::chrono::seconds(10)}).errnoValue, EAGAIN);
  EXPECT_EQ(fs.holdOffWriters(reader, WriterWait{std::chrono::seconds(10)}).errnoValue, EAGAIN);
  fs.onWaitForWriters([&] { (void)fs.close(writer); });
  EXPECT_TRUE(fs.holdOffWriters(reader, WriterWait{std::chrono::seconds(10)}).ok());
  EXPECT_FALSE(fs.writerWaiting(reader).value);
  const HostHandle late = fs.openOrCreate("/d/files.bbs", HostAccess::write).value;
  EXPECT_TRUE(fs.writerWaiting(reader).value);
  ASSERT_TRUE(fs.close(late).ok());
  ASSERT_TRUE(fs.letWritersIn(reader).ok());
  ASSERT_TRUE(fs.holdOffWriters(reader, WriterWait{std::chrono::seconds(10)}).ok());
  EXPECT_FALSE(fs.writerWaiting(reader).value);
  // Only the file's owner may, or root.
  fs.runAs(9, {9});
  EXPECT_EQ(fs.holdOffWriters(reader, WriterWait{std::chrono::seconds(10)}).errnoValue, EACCES);
  fs.runAs(8, {8});
  EXPECT_TRUE(fs.holdOffWriters(reader, WriterWait{std::chrono::seconds(10)}).ok());
}

TEST_F(MemoryFsTest, RemoveAndRenameFollowPosixRules) {
  fs.putFile("/d/ro", "keep?");
  fs.setWritable("/d/ro", false);
  fs.putFile("/d/files.bbs", "old");
  fs.putFile("/d/filesa.bbs", "new");
  // Unlinking asks the directory, not the file.
  EXPECT_TRUE(fs.remove("/d/ro").ok());
  EXPECT_EQ(fs.remove("/d").errnoValue, EISDIR);
  // ENOENT the second time shows that the first remove took the name away although the file was
  // not writable.
  EXPECT_EQ(fs.remove("/d/ro").errnoValue, ENOENT);
  EXPECT_EQ(fs.renameNoReplace("/d/filesa.bbs", "/d/files.bbs").errnoValue, EEXIST);
  EXPECT_EQ(fs.renameNoReplace("/d/gone", "/d/x").errnoValue, ENOENT);
  EXPECT_EQ(fs.renameNoReplace("/d/filesa.bbs", "/e/x").errnoValue, ENOENT);
  // A directory cannot be moved beneath itself.
  EXPECT_EQ(fs.renameNoReplace("/d", "/d/sub").errnoValue, EINVAL);
  EXPECT_EQ(fs.fileBytes("/d/files.bbs"), "old");
  EXPECT_EQ(fs.fileBytes("/d/filesa.bbs"), "new");
}

TEST_F(MemoryFsTest, ListsEntriesInByteOrderAndReportsStatus) {
  fs.putFile("/d/b", "12");
  fs.putFile("/d/B", "");
  fs.makeDirectory("/d/a");
  std::vector<std::pair<std::string, HostKind>> entries;
  const auto keep = [&](std::string_view name, HostKind kind) { entries.emplace_back(name, kind); };
  EXPECT_TRUE(fs.list("/d", keep).ok());
  // Upper case sorts first because the names compare by byte value: "B" is 0x42, "a" 0x61 and "b"
  // 0x62.
  const std::vector<std::pair<std::string, HostKind>> expected = {
      {"B", HostKind::regular}, {"a", HostKind::directory}, {"b", HostKind::regular}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(fs.list("/d/b", keep).errnoValue, ENOTDIR);
  const HostStatus status = fs.status("/d/b").value;
  EXPECT_EQ(status.kind, HostKind::regular);
  EXPECT_EQ(status.size, 2);
  EXPECT_TRUE(status.writable);
  EXPECT_EQ(fs.status("/d/none").errnoValue, ENOENT);
  EXPECT_EQ(fs.status("/d/b/c").errnoValue, ENOTDIR);
}

TEST_F(MemoryFsTest, TheNthCallOfAKindFailsAndOnlyThatOne) {
  fs.putFile("/f", "abc");
  fs.failCall(FsOp::open, 2, EMFILE);
  EXPECT_TRUE(fs.open("/f", HostAccess::read, false).ok());
  EXPECT_EQ(fs.open("/f", HostAccess::read, false).errnoValue, EMFILE);
  EXPECT_TRUE(fs.open("/f", HostAccess::read, false).ok());
  // The failed call is counted too.
  EXPECT_EQ(fs.calls(FsOp::open), 3);

  const HostHandle handle = openOrFail("/f", HostAccess::write);
  // The next write takes only 2 of its bytes yet succeeds, so "XYZ" over "abc" gives "XYc".
  // Callers have to check the count to notice.
  fs.shortWrite(1, 2);
  const HostResult<std::size_t> shortened = fs.writeAt(handle, 0, "XYZ", 3);
  EXPECT_TRUE(shortened.ok());
  EXPECT_EQ(shortened.value, 2u);
  EXPECT_EQ(fs.fileBytes("/f"), "XYc");
  // The count starts when the failure is set: one writeAt has already been made on this file
  // system, and 1 still means the next one.
  fs.failCall(FsOp::writeAt, 1, ENOSPC);
  EXPECT_EQ(fs.writeAt(handle, 0, "Q", 1).errnoValue, ENOSPC);
  EXPECT_EQ(fs.fileBytes("/f"), "XYc");
}

TEST_F(MemoryFsTest, CountsMutationsAndAThrowingHookLeavesTheStateAfterTheOperation) {
  fs.putFile("/d/old", "old");
  const HostHandle handle = openOrFail("/d/new", HostAccess::write, true);  // 1: create
  write(handle, 0, "abc");                                                  // 2
  ASSERT_TRUE(fs.sync(handle).ok());                                        // 3
  EXPECT_EQ(readAll(openOrFail("/d/old", HostAccess::read)), "old");        // reads count nothing
  EXPECT_EQ(fs.mutations(), 3);
  // Here the number is the running total, not a count from now: three mutations are done, the
  // remove is the fourth and the rename the fifth. Putting /d/old in place as setup was not
  // counted.
  fs.afterMutation(5, [] { throw std::runtime_error("stop"); });
  ASSERT_TRUE(fs.remove("/d/old").ok());  // 4
  // The remove before it is needed, as renameNoReplace refuses a target that exists. The hook
  // throws only after the rename has taken effect, so the checks below find "abc" under the new
  // name, as if the program had stopped right after that step.
  EXPECT_THROW((void)fs.renameNoReplace("/d/new", "/d/old"), std::runtime_error);
  EXPECT_EQ(fs.mutations(), 5);
  EXPECT_EQ(fs.fileBytes("/d/old"), "abc");
  EXPECT_EQ(fs.fileBytes("/d/new"), std::nullopt);
}

}  // namespace
}  // namespace tagsmith
