// Who a run is.  Started as root on a board whose directory another user
// owns, the run first becomes that user and group, with no supplementary
// groups, and does the whole run as them: a log line cannot steer it to a
// file the board's user could not write, and what it creates belongs to
// the board.  A board root owns is run as root; a run started as anyone
// else stays who it is; a run that cannot become the board's user touches
// nothing.  The tests run as root and start the program as the user each
// case needs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "one_upload.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

namespace fs = std::filesystem;

using oneUpload::listLine;
using oneUpload::logLine;
using oneUpload::taggedLine;

using Owner = std::pair<unsigned, unsigned>;

Owner ownerOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {~0U, ~0U};
  return {status.st_uid, status.st_gid};
}

void give(const fs::path& path, Owner owner, fs::perms mode) {
  ASSERT_EQ(::lchown(path.c_str(), owner.first, owner.second), 0) << path;
  fs::permissions(path, mode);
}

// The board's root and everything in it to `owner`, directories and files
// with the given modes.
void giveBoard(const Board& board, Owner owner, fs::perms directories, fs::perms files) {
  give(board.root(), owner, directories);
  for (const auto& entry : fs::recursive_directory_iterator(board.root())) {
    give(entry.path(), owner, entry.is_directory() ? directories : files);
  }
}

const fs::perms ownersDirectory = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;
const fs::perms ownersFile =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// Boards are given to other users, and the program started as them: only
// root can (CI runs as root).
struct ProgramBoardUser : ::testing::Test {
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give boards to other users";
  }
};

TEST_F(ProgramBoardUser, WhatTheRunCreatesBelongsToTheBoard) {
  const struct {
    const char* what;
    Owner board;
    std::optional<RunAs> as;
    Owner creates;
  } cases[] = {
      {"root on the board user's board",
       {boardUser, boardGroup},
       std::nullopt,
       {boardUser, boardGroup}},
      {"root on root's own board", {0, 0}, std::nullopt, {0, 0}},
      {"the board's user",
       {boardUser, boardGroup},
       RunAs{boardUser, boardGroup},
       {boardUser, boardGroup}},
      // Nothing to become: the run goes on as who it is, as far as the
      // board lets it.
      {"another user on a board open to all",
       {boardUser, boardGroup},
       RunAs{otherUser, otherGroup},
       {otherUser, otherGroup}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    oneUpload::write(board);
    const bool openToAll = c.as && c.as->user != c.board.first;
    giveBoard(board, c.board, openToAll ? fs::perms::all : ownersDirectory,
              openToAll ? fs::perms(0666) : ownersFile);

    const RunResult run = runProgram(board, RunOptions{{}, {}, {}, c.as});

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    // Another user is told that the board's owner could not be kept.
    if (c.creates == c.board) {
      EXPECT_EQ(run.errors, "");
    }
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + logLine}));
    EXPECT_EQ(ownerOf(board.path("ul.log")), c.creates);
    EXPECT_EQ(ownerOf(board.path("d/FILES/files.bbs")), c.creates);
  }
}

// Run as root, a log line naming a directory the board's user may not
// write would have the run rewrite the list there.
TEST_F(ProgramBoardUser, ALogLineCannotSteerTheRunWhereTheBoardsUserCannotWrite) {
  const struct {
    const char* what;
    Owner area;
    fs::perms directory;
    fs::perms file;
    std::string callersGroups;
  } cases[] = {
      {"root's own directory", {0, 0}, ownersDirectory, ownersFile, "-"},
      {"a directory of a group the caller has besides its own",
       {0, otherGroup},
       fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
           fs::perms::others_exec,
       fs::perms(0664),
       std::to_string(otherGroup)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    oneUpload::write(board);
    giveBoard(board, {boardUser, boardGroup}, ownersDirectory, ownersFile);
    give(board.path("d/FILES"), c.area, c.directory);
    give(board.path("d/FILES/files.bbs"), c.area, c.file);

    const RunResult run = runProgram(board, RunOptions{{}, {}, {}, RunAs{0, 0, c.callersGroups}});

    EXPECT_TRUE(hasFatalReport(run.output)) << run.output;
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({listLine}));
    EXPECT_EQ(board.read("ul.log"), crlf({logLine}));
    EXPECT_FALSE(board.exists("d/FILES/filesa.bbs"));
  }
}

TEST_F(ProgramBoardUser, ARunThatCannotBecomeTheBoardsUserTouchesNothing) {
  Board board;
  oneUpload::write(board);
  giveBoard(board, {boardUser, boardGroup}, ownersDirectory, ownersFile);
  const std::vector<std::string> before = board.files();

  const RunResult run =
      runProgram(board, RunOptions{{"--batch"}, {}, {}, RunAs{0, 0, "-", /*mayChangeIds=*/false}});

  EXPECT_NE(run.output.find("stopped: Permission denied in line 0 of module TAGSMITH"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.errors, "tagsmith: " + board.root().string() + ": cannot become its owner (user " +
                            std::to_string(boardUser) + ", group " + std::to_string(boardGroup) +
                            "): Operation not permitted; this run touched no file\n");
  EXPECT_EQ(board.files(), before);
  EXPECT_EQ(board.read("ul.log"), crlf({logLine}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({listLine}));
}

}  // namespace
}  // namespace tagsmith::testing
