// The run as the board's own user: started as root on a board another user
// owns, the run becomes that user before it touches anything, and what it
// creates belongs to the board; a board root owns is run as root, a run
// started as anyone else stays who it is, and a run that cannot become the
// board's user touches nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "testing/fatal_report.h"
#include "testing/job_harness.h"

namespace tagsmith {
namespace {

void writeBoard(MemoryFileSystem& fs) {
  fs.putFile("/board/ul.log", crlfLines({"Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00"}));
  fs.putFile("/board/d/FILES/files.bbs", crlfLines({"A.ZIP        First"}));
}

std::pair<HostId, HostId> ownerOf(MemoryFileSystem& fs, const std::string& path) {
  const HostResult<HostStatus> status = fs.status(path);
  EXPECT_TRUE(status.ok()) << path;
  return {status.value.owner, status.value.group};
}

TEST(BoardUserTest, TheRunIsTheBoardOwnersWhenStartedAsRoot) {
  const struct {
    const char* what;
    HostId startsAs;
    HostId boardOwner;
    std::pair<HostId, HostId> runsAs;
  } cases[] = {
      {"root on another user's board becomes that user", 0, 1000, {1000, 100}},
      {"root on root's board stays root", 0, 0, {0, 0}},
      {"another user stays who it is", 2000, 1000, {2000, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    JobHarness harness;
    writeBoard(harness.fs);
    harness.fs.setAttributes("/board", c.boardOwner, 100, 0755);
    harness.fs.runAs(c.startsAs, {c.startsAs == 0 ? 0U : 200U});

    const std::string output = harness.run();

    EXPECT_NE(output.find("    All done...."), std::string::npos) << output;
    EXPECT_EQ(harness.fs.effectiveUser(), c.runsAs.first);
    EXPECT_EQ(harness.fs.calls(FsOp::becomeUser), c.runsAs.first == c.startsAs ? 0 : 1);
    // The new log; the backup is the old log renamed.
    EXPECT_EQ(ownerOf(harness.fs, "/board/ul.log"), c.runsAs);
  }
}

TEST(BoardUserTest, ARunThatCannotBecomeTheBoardsUserTouchesNothing) {
  JobHarness harness;
  writeBoard(harness.fs);
  harness.fs.setAttributes("/board", 1000, 100, 0755);
  harness.fs.failCall(FsOp::becomeUser, 1, EPERM);
  const auto before = harness.fs.files();
  const auto mutations = harness.fs.mutations();

  const std::string output = harness.run();

  EXPECT_TRUE(hasFatalReport(output, "Permission denied")) << output;
  EXPECT_EQ(harness.fs.files(), before);
  EXPECT_EQ(harness.fs.mutations(), mutations);
  EXPECT_EQ(harness.fs.calls(FsOp::lockDirectory), 0);
  EXPECT_EQ(harness.errors,
            "tagsmith: /board: cannot become its owner (user 1000, group 100): Operation not "
            "permitted; this run touched no file\n");
}

}  // namespace
}  // namespace tagsmith
