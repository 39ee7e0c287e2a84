#include "runtime/fs/dry_run_fs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

// board is declared before dry because dry keeps a reference to it: it is built first and
// destroyed last. The snapshot is taken after the files are put in place, so comparing it with
// board.files() shows a write that got through.
class DryRunFsTest : public ::testing::Test {
 protected:
  DryRunFsTest() {
    board.putFile("/bbs/ul.log", "one\r\ntwo\r\n");
    board.putFile("/bbs/files/files.bbs", "A.ZIP  first\r\n");
    board.putFile("/bbs/files/ro.bbs", "kept\r\n");
    board.setWritable("/bbs/files/ro.bbs", false);
    before = board.files();
  }

  // EXPECT is used because a function that returns a value cannot hold a fatal ASSERT. After a
  // failed open the caller goes on with whatever value the result carries.
  HostHandle openOrFail(const std::string& path, HostAccess access, bool create = false) {
    const HostResult<HostHandle> opened = dry.open(path, access, create);
    EXPECT_TRUE(opened.ok()) << path << " errno " << opened.errnoValue;
    return opened.value;
  }
  std::string readAll(const std::string& path) {
    const HostHandle handle = openOrFail(path, HostAccess::read);
    // A single read into 4096 bytes, cut to the count returned. A longer file would come back
    // shortened, so test contents must stay below that.
    std::string out(4096, '\0');
    const HostResult<std::size_t> read = dry.readAt(handle, 0, out.data(), out.size());
    EXPECT_TRUE(read.ok());
    out.resize(read.value);
    EXPECT_TRUE(dry.close(handle).ok());
    return out;
  }
  void writeFile(const std::string& path, std::string_view bytes) {
    // create is refused for a file that exists, so it is asked for only when status finds none.
    // For a file already there the truncate below matters: shorter new contents would otherwise
    // leave the old tail behind.
    const HostHandle handle = openOrFail(path, HostAccess::write, !dry.status(path).ok());
    ASSERT_TRUE(dry.truncate(handle, 0).ok());
    ASSERT_EQ(dry.writeAt(handle, 0, bytes.data(), bytes.size()).value, bytes.size());
    ASSERT_TRUE(dry.sync(handle).ok());
    ASSERT_TRUE(dry.close(handle).ok());
  }
  std::vector<std::string> names(const std::string& directory) {
    std::vector<std::string> out;
    EXPECT_TRUE(
        dry.list(directory, [&](std::string_view name, HostKind) { out.emplace_back(name); }).ok());
    // The host's own order is no order at all.
    std::sort(out.begin(), out.end());
    return out;
  }
  int errorOf(const auto& result) { return result.errnoValue; }

  MemoryFileSystem board;
  DryRunFileSystem dry{board};
  std::map<std::string, std::string> before;
};

// The job's replacement of a file list and its log rotation, done over the
// dry run: every step sees the one before, the board sees none of them.
TEST_F(DryRunFsTest, ARunsChangesAreSeenByTheRunAndNeverReachTheBoard) {
  writeFile("/bbs/files/filesa.bbs", "A.ZIP  [   0] Uploader: Jo\r\n");
  // The refused rename changes neither path. Only the remove that follows frees the target name.
  EXPECT_EQ(errorOf(dry.renameNoReplace("/bbs/files/filesa.bbs", "/bbs/files/files.bbs")), EEXIST);
  ASSERT_TRUE(dry.remove("/bbs/files/files.bbs").ok());
  ASSERT_TRUE(dry.renameNoReplace("/bbs/files/filesa.bbs", "/bbs/files/files.bbs").ok());
  ASSERT_TRUE(dry.syncDirectory("/bbs/files").ok());
  writeFile("/bbs/tgs.log", "*one\r\n*two\r\n");
  ASSERT_TRUE(dry.renameNoReplace("/bbs/ul.log", "/bbs/tgs.old").ok());
  ASSERT_TRUE(dry.renameNoReplace("/bbs/tgs.log", "/bbs/ul.log").ok());

  EXPECT_EQ(readAll("/bbs/files/files.bbs"), "A.ZIP  [   0] Uploader: Jo\r\n");
  EXPECT_EQ(readAll("/bbs/ul.log"), "*one\r\n*two\r\n");
  EXPECT_EQ(readAll("/bbs/tgs.old"), "one\r\ntwo\r\n");
  EXPECT_EQ(errorOf(dry.status("/bbs/tgs.log")), ENOENT);
  EXPECT_EQ(errorOf(dry.status("/bbs/files/filesa.bbs")), ENOENT);
  EXPECT_EQ(names("/bbs"), (std::vector<std::string>{"files", "tgs.old", "ul.log"}));
  EXPECT_EQ(names("/bbs/files"), (std::vector<std::string>{"files.bbs", "ro.bbs"}));

  EXPECT_EQ(board.files(), before);
  EXPECT_EQ(board.openHandles(), 0);

  const std::vector<FileChange> changes = dry.changes();
  // Five paths were touched, but filesa.bbs and tgs.log held nothing before and hold nothing now,
  // which leaves three. Their order is that of the map's keys, so the indexes below are fixed.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].path, "/bbs/files/files.bbs");
  EXPECT_EQ(changes[0].before, "A.ZIP  first\r\n");
  EXPECT_EQ(changes[0].after, "A.ZIP  [   0] Uploader: Jo\r\n");
  EXPECT_EQ(changes[1].path, "/bbs/tgs.old");
  EXPECT_EQ(changes[1].before, std::nullopt);
  EXPECT_EQ(changes[1].after, "one\r\ntwo\r\n");
  EXPECT_EQ(changes[2].path, "/bbs/ul.log");
  EXPECT_EQ(changes[2].after, "*one\r\n*two\r\n");
}

// Covers a missing parent, a missing file, a parent that is a file, a read-only file and a
// directory, then the refusals of remove, rename and syncDirectory. None of them may leave a
// change behind.
TEST_F(DryRunFsTest, RefusalsAreTheOnesTheBoardWouldGive) {
  const struct {
    const char* path;
    HostAccess access;
    bool create;
    int error;
  } opens[] = {
      {"/nowhere/ul.log", HostAccess::write, true, ENOENT},
      {"/bbs/missing", HostAccess::read, false, ENOENT},
      {"/bbs/ul.log/x", HostAccess::write, true, ENOTDIR},
      {"/bbs/files/ro.bbs", HostAccess::readWrite, false, EACCES},
      {"/bbs/files", HostAccess::write, false, EISDIR},
  };
  for (const auto& c : opens) {
    EXPECT_EQ(errorOf(dry.open(c.path, c.access, c.create)), c.error) << c.path;
  }
  EXPECT_EQ(errorOf(dry.remove("/bbs/missing")), ENOENT);
  EXPECT_EQ(errorOf(dry.renameNoReplace("/bbs/missing", "/bbs/other")), ENOENT);
  // touch answers EISDIR for the directory, which renameNoReplace turns into EEXIST.
  EXPECT_EQ(errorOf(dry.renameNoReplace("/bbs/ul.log", "/bbs/files")), EEXIST);
  EXPECT_EQ(errorOf(dry.renameNoReplace("/bbs/ul.log", "/nowhere/ul.log")), ENOENT);
  EXPECT_EQ(errorOf(dry.syncDirectory("/nowhere")), ENOENT);
  EXPECT_EQ(readAll("/bbs/files/ro.bbs"), "kept\r\n");
  EXPECT_FALSE(dry.status("/bbs/files/ro.bbs").value.writable);
  // Some of the refused calls did record their paths, but with the same state before and after.
  EXPECT_TRUE(dry.changes().empty());
  EXPECT_EQ(board.files(), before);
}

// As on a POSIX disk, a file renamed or removed while open stays readable
// through its handle; and a file written under its old name and renamed
// twice is one file.
TEST_F(DryRunFsTest, AnOpenFileFollowsItsRenameAndOutlivesItsName) {
  const HostHandle log = openOrFail("/bbs/ul.log", HostAccess::read);
  ASSERT_TRUE(dry.renameNoReplace("/bbs/ul.log", "/bbs/tgs.old").ok());
  ASSERT_TRUE(dry.remove("/bbs/tgs.old").ok());
  char bytes[16] = {};
  // The first line takes five bytes, so offset 5 of ten leaves five to read, although the buffer
  // holds sixteen.
  EXPECT_EQ(dry.readAt(log, 5, bytes, sizeof bytes).value, 5u);
  EXPECT_EQ(std::string(bytes, 5), "two\r\n");
  EXPECT_EQ(dry.size(log).value, 10);
  ASSERT_TRUE(dry.close(log).ok());
  EXPECT_EQ(errorOf(dry.readAt(log, 0, bytes, sizeof bytes)), EBADF);

  const std::vector<FileChange> changes = dry.changes();
  // tgs.old came by the rename and went by the remove, so it is absent at both ends and only
  // ul.log is reported.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].path, "/bbs/ul.log");
  EXPECT_EQ(changes[0].after, std::nullopt);
}

TEST_F(DryRunFsTest, WritesPastTheEndAndCutsShapeTheBytesInMemory) {
  const HostHandle handle = openOrFail("/bbs/ul.log", HostAccess::readWrite);
  ASSERT_TRUE(dry.writeAt(handle, 12, "x", 1).ok());
  // The length 13 must be given, or the string would stop at the first zero byte. readAll uses a
  // second handle while the first is still open, which shows that both share one File.
  EXPECT_EQ(readAll("/bbs/ul.log"), std::string("one\r\ntwo\r\n\0\0x", 13));
  ASSERT_TRUE(dry.truncate(handle, 3).ok());
  EXPECT_EQ(dry.status("/bbs/ul.log").value.size, 3);
  ASSERT_TRUE(dry.close(handle).ok());
  const HostHandle reading = openOrFail("/bbs/ul.log", HostAccess::read);
  // The same read-only handle meets two different errors: EBADF for a write, EINVAL for a
  // truncate.
  EXPECT_EQ(errorOf(dry.writeAt(reading, 0, "x", 1)), EBADF);
  EXPECT_EQ(errorOf(dry.truncate(reading, 0)), EINVAL);
  ASSERT_TRUE(dry.close(reading).ok());
  EXPECT_EQ(board.fileBytes("/bbs/ul.log"), "one\r\ntwo\r\n");
}

// A file changed and changed back is no change; one created and gone again
// was never there for the board.
TEST_F(DryRunFsTest, OnlyFilesThatEndDifferentAreChanges) {
  writeFile("/bbs/ul.log", "other\r\n");
  // This write finds the file present, empties it and puts the first bytes back. The comparison is
  // by contents, so having been written does not count.
  writeFile("/bbs/ul.log", "one\r\ntwo\r\n");
  writeFile("/bbs/tgs.log", "*one\r\n");
  ASSERT_TRUE(dry.remove("/bbs/tgs.log").ok());
  EXPECT_TRUE(dry.changes().empty());
}

TEST_F(DryRunFsTest, PathsWithDoubledOrTrailingSlashesAreTheSameFile) {
  // Without one common key the write would be kept under a second path, and readAll would return
  // the board's old bytes.
  writeFile("/bbs//files/files.bbs", "new\r\n");
  EXPECT_EQ(readAll("/bbs/files/files.bbs"), "new\r\n");
  EXPECT_EQ(names("/bbs/files/"), (std::vector<std::string>{"files.bbs", "ro.bbs"}));
  ASSERT_EQ(dry.changes().size(), 1u);
}

TEST_F(DryRunFsTest, ALockAnotherProcessHoldsOnTheBoardsFileIsSeen) {
  board.setLockedByOther("/bbs/ul.log", true);
  const HostHandle handle = openOrFail("/bbs/ul.log", HostAccess::read);
  EXPECT_TRUE(dry.lockedByOther(handle, HostAccess::read));
  ASSERT_TRUE(dry.close(handle).ok());
  // Closing the dry run's handle must also close the board handle opened beside it for the lock
  // check.
  EXPECT_EQ(board.openHandles(), 0);
  writeFile("/bbs/tgs.log", "x\r\n");
  // tgs.log exists in memory only, so its handle has no board handle and reports no lock.
  const HostHandle created = openOrFail("/bbs/tgs.log", HostAccess::read);
  EXPECT_FALSE(dry.lockedByOther(created, HostAccess::read));
  ASSERT_TRUE(dry.close(created).ok());
}

// The lock is the board's own, held until the dry run's handle is closed.
TEST_F(DryRunFsTest, ADirectoryLockIsTakenOnTheBoard) {
  const HostResult<HostHandle> locked = dry.lockDirectory("/bbs", false);
  ASSERT_TRUE(locked.ok());
  EXPECT_TRUE(board.directoryLocked("/bbs"));
  board.setLockedByOther("/bbs/files", true);
  // The board's refusal is passed on and no handle is registered, so closing the first lock alone
  // brings the count back to zero.
  EXPECT_EQ(errorOf(dry.lockDirectory("/bbs/files", false)), EWOULDBLOCK);
  ASSERT_TRUE(dry.close(locked.value).ok());
  EXPECT_FALSE(board.directoryLocked("/bbs"));
  EXPECT_EQ(board.openHandles(), 0);
}

// The board's links stay the board's: written through never, removed as
// links, and what they lead to is no change of theirs.
TEST_F(DryRunFsTest, ALinkOfTheBoardsIsNeverWrittenAndGoesAsALink) {
  board.makeLink("/bbs/tgs.log", "/bbs/ul.log");
  board.makeLink("/bbs/files/filesa.bbs", "/bbs/nowhere");
  EXPECT_EQ(errorOf(dry.open("/bbs/tgs.log", HostAccess::readWrite, false)), ELOOP);
  // The link's target does not exist, yet creation is refused because the link itself takes the
  // name. Neither refused open records its path, so the link calls below still reach the board.
  EXPECT_EQ(errorOf(dry.open("/bbs/files/filesa.bbs", HostAccess::write, true)), EEXIST);
  EXPECT_EQ(dry.linkTarget("/bbs/tgs.log").value, "/bbs/ul.log");
  EXPECT_EQ(dry.linkStatus("/bbs/tgs.log").value.kind, HostKind::link);

  ASSERT_TRUE(dry.remove("/bbs/tgs.log").ok());
  ASSERT_TRUE(dry.remove("/bbs/files/filesa.bbs").ok());
  EXPECT_EQ(errorOf(dry.linkStatus("/bbs/tgs.log")), ENOENT);
  EXPECT_EQ(errorOf(dry.linkTarget("/bbs/tgs.log")), ENOENT);
  EXPECT_EQ(readAll("/bbs/ul.log"), "one\r\ntwo\r\n");
  writeFile("/bbs/files/filesa.bbs", "new\r\n");
  // Both removed links were noted as having no file before. tgs.log is therefore no change, and
  // filesa.bbs counts only because a file was written there afterwards.
  ASSERT_EQ(dry.changes().size(), 1U);
  EXPECT_EQ(dry.changes()[0].path, "/bbs/files/filesa.bbs");
  EXPECT_EQ(board.files(), before);
}

TEST_F(DryRunFsTest, ABoardThatCannotBeReadRefusesTheOpen) {
  // The failure strikes while touch copies the file. readWhole must give back its board handle,
  // and nothing is recorded, so the later readAll copies the file afresh and succeeds.
  board.failCall(FsOp::readAt, 1, EIO);
  EXPECT_EQ(errorOf(dry.open("/bbs/ul.log", HostAccess::read, false)), EIO);
  EXPECT_EQ(board.openHandles(), 0);
  EXPECT_EQ(readAll("/bbs/ul.log"), "one\r\ntwo\r\n");
}

// What keeping a list's rights reads and sets: the board's file as the
// board has it, the new one as the run leaves it, and nothing of it on
// the board.
TEST_F(DryRunFsTest, RightsAndAttributesAreTheBoardsUntilTheRunSetsItsOwn) {
  board.setAttributes("/bbs/files", 1000, 300, 0755);
  board.setAttributes("/bbs/files/files.bbs", 1000, 300, 0664);
  board.putExtendedAttribute("/bbs/files/files.bbs", "user.sum", "abc");
  board.runAs(1000, {100});

  const HostHandle old = openOrFail("/bbs/files/files.bbs", HostAccess::read);
  EXPECT_EQ(dry.extendedAttributeNames(old).value, std::vector<std::string>{"user.sum"});
  EXPECT_EQ(dry.extendedAttribute(old, "user.sum").value, "abc");
  const HostStatus oldStatus = dry.status("/bbs/files/files.bbs").value;
  EXPECT_EQ(std::make_tuple(oldStatus.owner, oldStatus.group, oldStatus.mode),
            std::make_tuple(1000U, 300U, 0664U));

  const HostHandle made = openOrFail("/bbs/files/filesa.bbs", HostAccess::write, true);
  EXPECT_TRUE(dry.extendedAttributeNames(made).value.empty());
  const HostStatus madeStatus = dry.status("/bbs/files/filesa.bbs").value;
  EXPECT_EQ(std::make_tuple(madeStatus.owner, madeStatus.group), std::make_tuple(1000U, 300U));
  EXPECT_EQ(errorOf(dry.setOwner(made, 2000, keepId)), EPERM);
  EXPECT_TRUE(dry.setOwner(made, keepId, 301).ok());
  EXPECT_TRUE(dry.setMode(made, 0640).ok());
  EXPECT_TRUE(dry.setExtendedAttribute(made, "user.sum", "abc").ok());
  EXPECT_EQ(dry.extendedAttribute(made, "user.sum").value, "abc");
  const HostStatus given = dry.status("/bbs/files/filesa.bbs").value;
  EXPECT_EQ(std::make_tuple(given.group, given.mode), std::make_tuple(301U, 0640U));
  EXPECT_TRUE(dry.setExtendedAttribute(old, "user.sum", "changed").ok());
  EXPECT_EQ(errorOf(dry.setMode(openOrFail("/bbs/ul.log", HostAccess::read), 0600)), EPERM);

  EXPECT_EQ(board.extendedAttributes("/bbs/files/files.bbs").at("user.sum"), "abc");
  EXPECT_FALSE(board.fileBytes("/bbs/files/filesa.bbs"));
  EXPECT_EQ(board.status("/bbs/files/files.bbs").value.mode, 0664U);
}

// A note taken off by path goes in the run's view, as one set through a
// handle does; the board's file keeps its own, and a link is not followed.
TEST_F(DryRunFsTest, ANoteTakenOffByPathGoesInTheRunsViewAlone) {
  board.putExtendedAttribute("/bbs/files/files.bbs", "user.note", "board's");
  board.makeLink("/bbs/files/link.bbs", "/bbs/files/files.bbs");
  EXPECT_EQ(errorOf(dry.removeExtendedAttributeAt("/bbs/files/link.bbs", "user.note")), EPERM);
  EXPECT_TRUE(dry.removeExtendedAttributeAt("/bbs/files/files.bbs", "user.note").ok());
  const HostHandle list = openOrFail("/bbs/files/files.bbs", HostAccess::read);
  EXPECT_EQ(errorOf(dry.extendedAttribute(list, "user.note")), ENODATA);
  EXPECT_EQ(errorOf(dry.removeExtendedAttributeAt("/bbs/files/files.bbs", "user.note")), ENODATA);
  EXPECT_EQ(errorOf(dry.removeExtendedAttributeAt("/bbs/files/none.bbs", "user.note")), ENOENT);
  EXPECT_EQ(board.extendedAttributes("/bbs/files/files.bbs").at("user.note"), "board's");
}

}  // namespace
}  // namespace tagsmith
