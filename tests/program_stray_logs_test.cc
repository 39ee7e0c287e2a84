// Logs that another writer touched at the wrong moment, or that this
// program did not leave: a line the board was still writing when the pass
// met the end of the log, and a temporary log from elsewhere.  Every line ends up once
// in the upload log, or kept where the sysop is told to look.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

const std::string old = "*Old UL D:\\FILES\\O.ZIP (1b), Dec-01-26 10:00:00";
const std::string ann = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
const std::string ben = "Ben UL D:\\FILES\\B.ZIP (20b), Dec-21-26 11:00:00";

const std::string list = crlf({"A.ZIP        First", "B.ZIP        Second"});
const std::string taggedList = crlf({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First",
                                     "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second"});

void runCleanly(const Board& board) {
  const RunResult run = runProgram(board);
  ASSERT_EQ(run.exitStatus, 0);
  ASSERT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  ASSERT_EQ(run.output.find("Filesa.bbs not found"), std::string::npos) << run.output;
}

// A last line without a line end is handled by the run that finds it
// when no process has the log open for writing, the only line of the log
// too.  While the board has it open, half-way through the line, the pass
// leaves it, and the rotation waits for the board to finish it and
// carries it whole into the new log, for the next run.
TEST(ProgramStrayLogs, ALastLineWithoutALineEndIsHandledOnceNoWriterHasTheLogOpen) {
  for (const bool onlyLine : {false, true}) {
    SCOPED_TRACE(onlyLine ? "the only line" : "after others");
    Board board;
    board.write("ul.log", onlyLine ? ben : crlf({old, ann}) + ben);
    board.write("d/FILES/files.bbs", list);

    runCleanly(board);

    EXPECT_EQ(board.read("ul.log"),
              onlyLine ? crlf({"*" + ben}) : crlf({old, "*" + ann, "*" + ben}));
    EXPECT_EQ(board.read("d/FILES/files.bbs"),
              onlyLine ? crlf({"A.ZIP        First",
                               "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second"})
                       : taggedList);
  }
  Board board;
  const std::string head = ben.substr(0, ben.size() - 10);
  const std::string tail = ben.substr(ben.size() - 10) + "\r\n";
  board.write("ul.log", crlf({old, ann}) + head);
  board.write("d/FILES/files.bbs", list);
  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    const int log = ::open(board.path("ul.log").c_str(), O_WRONLY | O_APPEND);
    (void)!::write(opened[1], "o", 1);
    ::usleep(1000000);
    (void)!::write(log, tail.data(), tail.size());
    ::_exit(0);
  }
  ::close(opened[1]);
  char byte;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);
  ::close(opened[0]);

  runCleanly(board);
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_EQ(board.read("ul.log"), crlf({old, "*" + ann, ben}));
  runCleanly(board);

  EXPECT_EQ(board.read("ul.log"), crlf({old, "*" + ann, "*" + ben}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"), taggedList);
  EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
}

// On a file system that keeps no leases nothing tells whether the board
// is still writing a last line without its line end: the pass leaves it,
// and the rotation carries it with a line end, so the board's next line,
// appended to the new log, stays a line of its own.  The next run handles
// both.
TEST(ProgramStrayLogs, WithoutLeasesALastLineWithoutALineEndKeepsTheNextLineApart) {
  const std::string cy = "Cy UL D:\\FILES\\C.ZIP (30b), Dec-21-26 12:00:00";
  Board board;
  board.write("ul.log", crlf({old, ann}) + ben);
  board.write("d/FILES/files.bbs",
              crlf({"A.ZIP        First", "B.ZIP        Second", "C.ZIP        Third"}));
  const Environment noLeases{{"TAGSMITH_DRIVE_C", board.root().string()},
                             {"TAGSMITH_DRIVE_D", board.path("d").string()},
                             {"LD_PRELOAD", TAGSMITH_NO_LOCKS_SHIM}};

  ASSERT_EQ(runProgram(board, noLeases).exitStatus, 0);
  EXPECT_EQ(board.read("ul.log"), crlf({old, "*" + ann, ben}));
  board.write("ul.log", board.read("ul.log") + crlf({cy}));
  ASSERT_EQ(runProgram(board, noLeases).exitStatus, 0);

  EXPECT_EQ(board.read("ul.log"), crlf({old, "*" + ann, "*" + ben, "*" + cy}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First",
                  "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second",
                  "C.ZIP        [   0] Uploader: Cy on Dec-21-26 Third"}));
}

// A temporary log that is neither the marked beginning of the upload log
// nor the finished copy of a backup is no log of this program's: it is kept
// under a name of its own and named on standard error, and the run goes on.
// A name taken by anything, a link that leads nowhere too, is passed over.
TEST(ProgramStrayLogs, AStrayTemporaryLogIsKeptAsideAndTheRunGoesOn) {
  const struct {
    const char* what;
    std::string backup;
    std::string stray;
  } cases[] = {
      {"lines of another log", "", crlf({"*Zed UL D:\\FILES\\Z.ZIP (1b), Dec-02-26 10:00:00"})},
      {"the backup's lines, all in the upload log already", crlf({old}),
       crlf({old, "*Zed UL D:\\FILES\\Z.ZIP (1b), Dec-02-26 10:00:00"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({old, ann}));
    board.write("d/FILES/files.bbs", list);
    if (!c.backup.empty()) board.write("tgs.old", c.backup);
    board.write("tgs.log", c.stray);
    board.write("tgs.001", "someone's file\r\n");
    std::filesystem::create_symlink(board.path("nowhere"), board.path("tgs.002"));

    const RunResult run = runProgram(board);

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    EXPECT_EQ(board.read("ul.log"), crlf({old, "*" + ann}));
    EXPECT_EQ(board.read("tgs.003"), c.stray);
    EXPECT_EQ(board.read("tgs.001"), "someone's file\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(board.path("tgs.002")));
    EXPECT_EQ(run.errors,
              "tagsmith: " + board.path("tgs.003").string() +
                  ": a tgs.log this program did not leave, kept under this name and not merged\n");
  }
}

// The trap of a stale temporary log: lines the pass carries unmarked (a
// blank line) must not make it look finished, or the upload log would be
// put after it and every line it holds would be there twice.
TEST(ProgramStrayLogs, AStaleTemporaryLogWithUnmarkedLinesIsDroppedNotFinished) {
  Board board;
  board.write("ul.log", crlf({old, "", ann, "  ", ben}));
  board.write("d/FILES/files.bbs", list);
  board.write("tgs.log", crlf({old, "", "*" + ann, "  "}));

  runCleanly(board);

  EXPECT_EQ(board.read("ul.log"), crlf({old, "", "*" + ann, "  ", "*" + ben}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"), taggedList);
  EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
}

}  // namespace
}  // namespace tagsmith::testing
