// The board appends an upload's entry to the file list while a run
// replaces that list: the entry must be in the list the run leaves.  And it
// logs an upload while the run rotates the log.  The board's write is
// played at the exact moment by a preloaded shim.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "board_shim.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

const std::string annLine = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
const std::string taggedA = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";

RunResult runWithBoardWriting(const Board& board, const std::string& moment,
                              const std::string& line) {
  return runProgram(board,
                    withBoardShim(board, {{"BOARD_SHIM_AT", moment}, {"BOARD_SHIM_LINE", line}}));
}

TEST(ProgramBoardEntries, AnEntryTheBoardAppendsDuringTheReplacementIsKept) {
  const struct {
    const char* what;
    const char* moment;
    std::string list;
    std::string boardLine;
    std::string left;
  } cases[] = {
      {"appended once the new list is synced", "sync",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
      {"the upload's own entry, appended late", "sync", crlf({"B.ZIP        Second"}),
       "A.ZIP        First", crlf({"B.ZIP        Second", taggedA})},
      {"appended once the replacement is recorded, before the deletion", "record",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
      {"a list the board starts once the old one is deleted", "unlink",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
      {"written by a board that opened the list before its deletion", "open-across-unlink",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
      {"written by a board that opens the list while writers are held off", "open-while-held",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
      {"written by a board that asks to open the list as it is deleted", "open-at-unlink",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
      {"half written when the copy reads it", "torn-during-copy",
       crlf({"A.ZIP        First", "B.ZIP        Second"}), "NEW.ZIP      Board's new",
       crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({annLine}));
    board.write("d/FILES/files.bbs", c.list);

    const RunResult run = runWithBoardWriting(board, c.moment, c.boardLine);

    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(hasFatalReport(run.output)) << run.output;
    EXPECT_EQ(board.read("d/FILES/files.bbs"), c.left);
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine}));
    EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
    EXPECT_EQ(run.errors, "");
  }
}

// A board that asked to open the list while the run held writers off is
// let in before the list is deleted, so a run killed right after the
// deletion leaves no writer to a list that is gone: the next run finds the
// entry.
TEST(ProgramBoardEntries, AWaitingWritersEntrySurvivesARunKilledAfterTheDeletion) {
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));

  const RunResult killed =
      runProgram(board, withBoardShim(board, {{"BOARD_SHIM_AT", "open-while-held"},
                                              {"BOARD_SHIM_LINE", "NEW.ZIP      Board's new"},
                                              {"BOARD_SHIM_KILL_AFTER_UNLINK", "1"}}));
  ASSERT_EQ(killed.exitStatus, 128 + SIGKILL);
  ASSERT_FALSE(board.exists("d/FILES/files.bbs"));

  const RunResult next = runProgram(board);

  ASSERT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({taggedA, "B.ZIP        Second", "NEW.ZIP      Board's new"}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine}));
}

// The board starts a new upload log while the rotation has left the name
// free, and logs its line through that handle after the run has taken the
// log's lines and deleted it: the line must be in the log the run leaves.
TEST(ProgramBoardEntries, ALineTheBoardLogsToALogItStartedDuringTheRotationIsKept) {
  const std::string benLine = "Ben UL D:\\FILES\\B.ZIP (10b), Dec-21-26 11:00:00";
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));

  const RunResult run = runWithBoardWriting(board, "log-open-across-drop", benLine);

  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_FALSE(hasFatalReport(run.output)) << run.output;
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine, benLine}));
  EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
  EXPECT_EQ(run.errors, "");
}

// The board opened the log for an upload's line before a run rotated it,
// and writes the line while the next run is about to delete that run's
// backup: the next run waits for it, and the line is handled.
TEST(ProgramBoardEntries, ALineTheBoardLogsIntoTheBackupWhileTheNextRunStartsIsKept) {
  const std::string benLine = "Ben UL D:\\FILES\\B.ZIP (10b), Dec-21-26 11:00:00";
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
  // The board's process: opens the log, then logs its line two seconds
  // later, when both runs have started.
  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t writer = ::fork();
  ASSERT_NE(writer, -1);
  if (writer == 0) {
    const int fd = ::open(board.path("ul.log").c_str(), O_WRONLY | O_APPEND);
    (void)!::write(opened[1], "o", 1);
    ::sleep(2);
    const std::string bytes = benLine + "\r\n";
    ::_exit(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) > 0 ? 0 : 1);
  }
  ::close(opened[1]);
  char byte;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);
  ::close(opened[0]);

  ASSERT_EQ(runProgram(board).exitStatus, 0);
  const RunResult next = runProgram(board);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_FALSE(hasFatalReport(next.output)) << next.output;
  EXPECT_EQ(next.errors, "");
  ASSERT_EQ(runProgram(board).exitStatus, 0);

  EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine, "*" + benLine}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({taggedA, "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second"}));
}

// On a file system without leases nothing holds the board off the log: it
// opened the log before a run rotated it, and logs its line once that run
// has ended, into the backup.  The next run carries the line into the log,
// and the run after that handles it.
TEST(ProgramBoardEntries, ALineTheBoardLogsIntoTheBackupWithoutLeasesIsKept) {
  const std::string benLine = "Ben UL D:\\FILES\\B.ZIP (10b), Dec-21-26 11:00:00";
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
  int opened[2];
  int go[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = ::fork();
  ASSERT_NE(writer, -1);
  if (writer == 0) {
    const int fd = ::open(board.path("ul.log").c_str(), O_WRONLY | O_APPEND);
    (void)!::write(opened[1], "o", 1);
    char now;
    const std::string bytes = benLine + "\r\n";
    ::_exit(fd >= 0 && ::read(go[0], &now, 1) == 1 && ::write(fd, bytes.data(), bytes.size()) > 0
                ? 0
                : 1);
  }
  ::close(opened[1]);
  ::close(go[0]);
  char byte;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);
  ::close(opened[0]);
  const Environment withoutLeases{{"TAGSMITH_DRIVE_C", board.root().string()},
                                  {"TAGSMITH_DRIVE_D", board.path("d").string()},
                                  {"LD_PRELOAD", TAGSMITH_NO_LOCKS_SHIM}};

  ASSERT_EQ(runProgram(board, withoutLeases).exitStatus, 0);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_NE(board.read("tgs.old").find(benLine), std::string::npos);
  const RunResult next = runProgram(board, withoutLeases);
  ASSERT_EQ(next.exitStatus, 0) << next.output;
  EXPECT_NE(next.errors.find(board.path("tgs.old").string() +
                             ": written into after the last run made it the backup"),
            std::string::npos)
      << next.errors;
  ASSERT_EQ(runProgram(board, withoutLeases).exitStatus, 0);

  EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine, "*" + benLine}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({taggedA, "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second"}));
}

}  // namespace
}  // namespace tagsmith::testing
