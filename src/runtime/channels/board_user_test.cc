#include "runtime/channels/board_user.h"

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

// Each case on a disk of its own, with the fixture's drives.
using BoardUserDropTest = ChannelsTest;

// Who the run is once it has looked at the board's directory, and who
// it asked the host to become, if anyone.
TEST_F(BoardUserDropTest, TheRunBecomesTheBoardsOwnerOnlyWhenStartedAsRoot) {
  const struct {
    const char* what;
    HostId startsAs, boardOwner, runsAs;
  } cases[] = {
      {"root on another user's board", 0, 1000, 1000},
      {"root on root's board", 0, 0, 0},
      {"another user on someone else's board", 2000, 1000, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    disk.makeDirectory("/c/bbs");
    disk.setAttributes("/c/bbs", c.boardOwner, 100, 0755);
    disk.runAs(c.startsAs, {c.startsAs == 0 ? 0U : 200U});
    Notices told;
    BoardUser user(disk, drives, told);

    user.becomeOwnerOfDirectoryOf("ul.log");

    EXPECT_EQ(disk.effectiveUser(), c.runsAs);
    EXPECT_EQ(disk.calls(FsOp::becomeUser), c.runsAs == c.startsAs ? 0 : 1);
    EXPECT_TRUE(told.lines().empty());
  }
}

TEST_F(BoardUserDropTest, ABoardUserThatCannotBeBecomeOrLookedAtEndsTheRunAsRoot) {
  const struct {
    const char* what;
    FsOp failing;
    int nth;
    std::optional<ErrorNumber> raised;
    std::vector<std::string> told;
  } cases[] = {
      {"the user cannot be become",
       FsOp::becomeUser,
       1,
       ErrorNumber::permissionDenied,
       {"tagsmith: /c/bbs: cannot become its owner (user 1000, group 100): Operation not "
        "permitted; this run touched no file"}},
      // The lookup looks at the directory without following it: the first
      // status is the drop's own.
      {"the directory cannot be looked at", FsOp::status, 1, ErrorNumber::pathFileAccessError, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    disk.makeDirectory("/c/bbs");
    disk.setAttributes("/c/bbs", 1000, 100, 0755);
    disk.failCall(c.failing, c.nth, EPERM);
    Notices told;
    BoardUser user(disk, drives, told);

    EXPECT_EQ(errorOf([&] { user.becomeOwnerOfDirectoryOf("ul.log"); }), c.raised);

    EXPECT_EQ(disk.effectiveUser(), 0U);
    EXPECT_EQ(told.lines(), c.told);
  }
}

}  // namespace
}  // namespace tagsmith
