// The memory disk meets symbolic links as Linux does: the same tree of
// links is built on a real directory and on the memory disk, and every
// call of the table must answer the same on both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "runtime/fs/posix_fs.h"
#include "testing/memory_fs.h"
#include "testing/test_dir.h"

namespace tagsmith {
namespace {

// Each call under test is a closure over a HostFileSystem that boils its result down to an Answer,
// an errno or a text, so that the memory disk and the real one can be compared with one equality.
// The fixture builds the same tree under the same absolute path on both, which lets even link
// targets and real paths be compared as plain text. The table test runs its closures on both
// disks; the rename test holds both to written-out results. The rights test needs no real disk and
// checks the memory one against fixed expectations.
struct Answer {
  int errnoValue = 0;
  std::string value;
  bool operator==(const Answer&) const = default;
};

// The value is shown only on success; a failure carries its errno and an empty text. Callers name
// Value explicitly, since it could not be deduced from a lambda passed for the std::function.
template <typename Value>
Answer answerOf(const HostResult<Value>& result, std::function<std::string(const Value&)> show) {
  return result.ok() ? Answer{0, show(result.value)} : Answer{result.errnoValue, {}};
}

std::string kindName(HostKind kind) {
  switch (kind) {
    case HostKind::missing:
      return "missing";
    case HostKind::regular:
      return "regular";
    case HostKind::directory:
      return "directory";
    case HostKind::other:
      return "other";
    case HostKind::link:
      return "link";
  }
  return "?";
}

// The tree, under `root` on either disk:
//   lists/real.bbs           a file
//   area/files.bbs           -> ../lists/real.bbs
//   area/absolute.bbs        -> ROOT/lists/real.bbs
//   area/chained.bbs         -> files.bbs
//   area/dangling.bbs        -> ../lists/gone.bbs
//   area/lists               -> ../lists (a directory)
//   loop.a -> loop.b -> loop.a
class LinksAgreeTest : public ::testing::Test {
 protected:
  LinksAgreeTest() {
    // The memory disk gets the real directory's whole path, each part of it a plain directory.
    // Real paths therefore agree only if the real root does not itself lie behind a link.
    const std::string root = dir.path();
    dir.makeDirectory("lists");
    dir.makeDirectory("area");
    dir.writeFile("lists/real.bbs", "list");
    // This makes "lists" on the memory disk as well, being the file's parent.
    memory.putFile(root + "/lists/real.bbs", "list");
    memory.makeDirectory(root + "/area");
    const std::pair<const char*, std::string> links[] = {
        {"area/files.bbs", "../lists/real.bbs"},
        {"area/absolute.bbs", root + "/lists/real.bbs"},
        {"area/chained.bbs", "files.bbs"},
        {"area/dangling.bbs", "../lists/gone.bbs"},
        {"area/lists", "../lists"},
        {"loop.a", "loop.b"},
        {"loop.b", "loop.a"}};
    for (const auto& [path, target] : links) {
      // A symbolic link may be made before its target exists, so the dangling link and the loop
      // need no special order.
      EXPECT_EQ(::symlink(target.c_str(), (dir / path).c_str()), 0) << path;
      memory.makeLink(dir / path, target);
    }
  }

  // What one call answers on a disk; a handle opened is closed again.
  using Call = std::function<Answer(HostFileSystem&)>;
  static Call opening(const std::string& path, HostAccess access, bool create) {
    return [=](HostFileSystem& fs) {
      const HostResult<HostHandle> opened = fs.open(path, access, create);
      if (!opened.ok()) return Answer{opened.errnoValue, {}};
      char bytes[16];
      const HostResult<std::size_t> read = access == HostAccess::write
                                               ? HostResult<std::size_t>(0)
                                               : fs.readAt(opened.value, 0, bytes, sizeof bytes);
      (void)fs.close(opened.value);
      return Answer{0, std::string(bytes, read.ok() ? read.value : 0)};
    };
  }

  // Declared first, so the directory is destroyed last, after both file systems.
  TestDir dir;
  PosixFileSystem posix;
  MemoryFileSystem memory;
};

TEST_F(LinksAgreeTest, EveryCallAnswersAsLinuxDoes) {
  // Only the kind is compared: owner and mode depend on who runs the test on the real disk and
  // would differ from the memory disk's.
  const auto kindOf = [](const HostStatus& status) { return kindName(status.kind); };
  const auto status = [&](const std::string& path, bool followLast) -> Call {
    return [=](HostFileSystem& fs) {
      return answerOf<HostStatus>(followLast ? fs.status(path) : fs.linkStatus(path), kindOf);
    };
  };
  const auto target = [&](const std::string& path) -> Call {
    return [=](HostFileSystem& fs) {
      return answerOf<std::string>(fs.linkTarget(path), [](const std::string& s) { return s; });
    };
  };
  // A link must be followed before a ".." after it is applied: area/lists/../area/files.bbs goes
  // to ROOT/lists, up to ROOT, then by area/files.bbs to ROOT/lists/real.bbs. Shortening the text
  // first would look for area/area/files.bbs, which does not exist.
  const auto real = [&](const std::string& path) -> Call {
    return [=](HostFileSystem& fs) {
      return answerOf<std::string>(fs.realPath(path), [](const std::string& s) { return s; });
    };
  };
  const auto listing = [&](const std::string& path) -> Call {
    return [=](HostFileSystem& fs) {
      // The map sorts the names, since the two disks may visit entries in different orders. The
      // directory "lists" shows as "real.bbs:regular ".
      std::map<std::string, std::string> kinds;
      const HostResult<void> listed = fs.list(path, [&](std::string_view name, HostKind kind) {
        kinds[std::string(name)] = kindName(kind);
      });
      std::string shown;
      for (const auto& [name, kind] : kinds) shown += name + ":" + kind + " ";
      return listed.ok() ? Answer{0, shown} : Answer{listed.errnoValue, {}};
    };
  };
  // The rows run in order on one tree per disk, so a row that changed the tree would change it for
  // those after it. The creating rows aim at names already taken, by a file, a link or a dangling
  // link.
  const struct {
    const char* what;
    Call call;
  } cases[] = {
      {"read through a relative link", opening(dir / "area/files.bbs", HostAccess::read, false)},
      {"read through an absolute link",
       opening(dir / "area/absolute.bbs", HostAccess::read, false)},
      {"read through a link to a link", opening(dir / "area/chained.bbs", HostAccess::read, false)},
      {"read through a linked directory",
       opening(dir / "area/lists/real.bbs", HostAccess::read, false)},
      {"write through a link", opening(dir / "area/files.bbs", HostAccess::write, false)},
      {"append through a link", opening(dir / "area/files.bbs", HostAccess::readWrite, false)},
      {"write in a linked directory",
       opening(dir / "area/lists/real.bbs", HostAccess::readWrite, false)},
      {"create over a link", opening(dir / "area/files.bbs", HostAccess::write, true)},
      {"create over a dangling link", opening(dir / "area/dangling.bbs", HostAccess::write, true)},
      {"create over a file", opening(dir / "lists/real.bbs", HostAccess::readWrite, true)},
      {"read a dangling link", opening(dir / "area/dangling.bbs", HostAccess::read, false)},
      {"read a loop", opening(dir / "loop.a", HostAccess::read, false)},
      {"status through a link", status(dir / "area/files.bbs", true)},
      {"status of a dangling link", status(dir / "area/dangling.bbs", true)},
      {"status of a loop", status(dir / "loop.a", true)},
      {"link status of a link", status(dir / "area/files.bbs", false)},
      {"link status of a dangling link", status(dir / "area/dangling.bbs", false)},
      {"link status of a file", status(dir / "lists/real.bbs", false)},
      {"link status of a directory link", status(dir / "area/lists", false)},
      {"link status of a missing name", status(dir / "area/none", false)},
      {"what a link holds", target(dir / "area/files.bbs")},
      {"what a file holds as a link", target(dir / "lists/real.bbs")},
      {"what a missing link holds", target(dir / "area/none")},
      {"real path through links", real(dir / "area/chained.bbs")},
      {"real path through a linked directory", real(dir / "area/lists/../area/files.bbs")},
      {"the entries beside links", listing(dir / "area")},
      {"the entries of a linked directory", listing(dir / "area/lists")},
  };
  for (const auto& c : cases) {
    // A mismatch is reported with the row's description and the remaining rows still run.
    EXPECT_EQ(c.call(memory), c.call(posix)) << c.what;
  }
}

// Removing or renaming a link acts on the link, never on its target.
TEST_F(LinksAgreeTest, RemovingAndRenamingALinkLeaveItsTargetAlone) {
  // The casts give both pointers one type, which the braced list needs to be deduced.
  for (HostFileSystem* fs :
       {static_cast<HostFileSystem*>(&memory), static_cast<HostFileSystem*>(&posix)}) {
    // The link's text goes along unchanged: moved.bbs still holds "files.bbs", resolved in the
    // same directory.
    EXPECT_TRUE(fs->renameNoReplace(dir / "area/chained.bbs", dir / "area/moved.bbs").ok());
    EXPECT_EQ(fs->linkTarget(dir / "area/moved.bbs").value, "files.bbs");
    EXPECT_TRUE(fs->remove(dir / "area/files.bbs").ok());
    // This succeeds although the target is missing; a removal that followed the link would find
    // nothing to remove.
    EXPECT_TRUE(fs->remove(dir / "area/dangling.bbs").ok());
    EXPECT_EQ(fs->status(dir / "lists/real.bbs").value.kind, HostKind::regular);
    // With files.bbs removed above, moved.bbs now dangles, so a status that follows it finds
    // nothing, while real.bbs two links away is still there.
    EXPECT_EQ(fs->status(dir / "area/moved.bbs").errnoValue, ENOENT);
  }
}

// Only root gives a file away or to a group it is not in; the owner may
// set the mode.  A new file belongs to the user the disk runs as.
TEST(MemoryFsRightsTest, OwnersAndModesChangeAsLinuxAllows) {
  MemoryFileSystem fs;
  fs.makeDirectory("/d");
  fs.runAs(1000, {100, 101});
  // The handle stays open to the end, as owner and mode are changed through a handle and not a
  // path.
  const HostHandle own = fs.open("/d/new", HostAccess::write, true).value;
  EXPECT_EQ(fs.status("/d/new").value.owner, 1000U);
  EXPECT_EQ(fs.status("/d/new").value.group, 100U);
  // keepId leaves the owner as it is, and 101 is one of the user's groups. The next call names the
  // present owner, which gives nothing away, and returns the group to 100.
  EXPECT_TRUE(fs.setOwner(own, keepId, 101).ok());
  EXPECT_TRUE(fs.setOwner(own, 1000, 100).ok());
  // User 2000 is someone else, and below, 200 is a group the user is not in; either is refused
  // even to the file's owner.
  EXPECT_EQ(fs.setOwner(own, 2000, keepId).errnoValue, EPERM);
  EXPECT_EQ(fs.setOwner(own, keepId, 200).errnoValue, EPERM);
  EXPECT_TRUE(fs.setMode(own, 0440).ok());
  EXPECT_EQ(fs.status("/d/new").value.mode, 0440U);
  // 0440 has none of the write bits in 0222, so the mode change also turns the writable flag off.
  EXPECT_FALSE(fs.status("/d/new").value.writable);

  fs.putFile("/d/theirs", "x");
  // Mode 0666 lets user 1000 open another's file for writing, so the refusals below come from
  // ownership and not from access.
  fs.setAttributes("/d/theirs", 2000, 100, 0666);
  const HostHandle theirs = fs.open("/d/theirs", HostAccess::readWrite, false).value;
  EXPECT_EQ(fs.setMode(theirs, 0600).errnoValue, EPERM);
  // Being in group 101 does not help here: the caller must own the file too.
  EXPECT_EQ(fs.setOwner(theirs, keepId, 101).errnoValue, EPERM);

  // The handle opened as user 1000 is used again: rights are judged by who runs the call, not by
  // who opened the file.
  fs.runAs(0, {0});
  EXPECT_TRUE(fs.setOwner(theirs, 3000, 300).ok());
  EXPECT_TRUE(fs.setMode(theirs, 0640).ok());
  const HostStatus given = fs.status("/d/theirs").value;
  // The literals are unsigned to match the status fields, and one tuple shows all three values if
  // any differs.
  EXPECT_EQ(std::make_tuple(given.owner, given.group, given.mode),
            std::make_tuple(3000U, 300U, 0640U));
}

}  // namespace
}  // namespace tagsmith
