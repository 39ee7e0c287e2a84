// A run nobody watches: under --batch one plain line per event takes the
// screen's place, and a dry run's standard output is its diff alone, a
// diff that cannot be written failing the run.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

RunResult runWith(const Board& board, std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  return runProgram(board, options);
}

std::string withRoot(std::string text, const Board& board) {
  for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;) {
    text.replace(at, 4, board.root().string());
  }
  return text;
}

// Two uploads into one list, one into another, an upload its list has no
// entry for, and a processed line; one uploader's name is 8-bit, as DOS
// boards write it.
void writeBoard(const Board& board) {
  board.write("ul.log", crlf({"*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00",
                              "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00",
                              "Jos\x82 UL D:\\FILES\\B.ZIP (20b), Dec-22-26 11:00:00",
                              "Cy UL D:\\GAMES\\C.ZIP (30b), Dec-23-26 12:00:00",
                              "Dee UL D:\\GAMES\\NONE.ZIP (40b), Dec-24-26 13:00:00"}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        An archive", "B.ZIP        Another"}));
  board.write("d/GAMES/files.bbs", crlf({"C.ZIP        A game"}));
}

TEST(ProgramUnattended, UnderBatchEachEventIsOnePlainLineAndTheSummaryComesLast) {
  const struct {
    const char* what;
    std::string lastLogLine;  // appended to the board's log, when not empty
    int status;
    std::string events;
  } cases[] = {
      {"a whole run", "", 0,
       "tagged A.ZIP in ROOT/d/FILES/files.bbs: Uploader: Ann on Dec-21-26\n"
       "tagged B.ZIP in ROOT/d/FILES/files.bbs: Uploader: Jos\\x82 on Dec-22-26\n"
       "tagged C.ZIP in ROOT/d/GAMES/files.bbs: Uploader: Cy on Dec-23-26\n"
       "no entry for NONE.ZIP in ROOT/d/GAMES/files.bbs\n"
       "ended: 5 log lines read, 3 uploads tagged, 2 lists rewritten, S seconds\n"},
      {"a run stopped by a fatal report", "no upload line", 1,
       "tagged A.ZIP in ROOT/d/FILES/files.bbs: Uploader: Ann on Dec-21-26\n"
       "tagged B.ZIP in ROOT/d/FILES/files.bbs: Uploader: Jos\\x82 on Dec-22-26\n"
       "tagged C.ZIP in ROOT/d/GAMES/files.bbs: Uploader: Cy on Dec-23-26\n"
       "no entry for NONE.ZIP in ROOT/d/GAMES/files.bbs\n"
       "stopped: Illegal function call in line 0 of module TAGSMITH at address XXXX:XXXX\n"
       "ended: 6 log lines read, 3 uploads tagged, 2 lists rewritten, S seconds\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    writeBoard(board);
    if (!c.lastLogLine.empty()) board.write("ul.log", board.read("ul.log") + crlf({c.lastLogLine}));
    const RunResult run = runWith(board, {"--batch"});
    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(withoutSeconds(run.output), withRoot(c.events, board));
    for (const char byte : run.output) {
      EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
    }
    // Problems are still told on standard error, as without --batch.
    EXPECT_NE(run.errors.find(
                  withRoot("tagsmith: ROOT/d/GAMES/files.bbs: no entry for NONE.ZIP\n", board)),
              std::string::npos)
        << run.errors;
  }
}

// With nothing to do a batch run writes its summary alone.
TEST(ProgramUnattended, ABatchRunWithNothingToDoWritesOneLine) {
  Board board;
  board.write("ul.log", crlf({"*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00"}));
  const RunResult run = runWith(board, {"--batch"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(withoutSeconds(run.output),
            "ended: 1 log line read, 0 uploads tagged, 0 lists rewritten, S seconds\n");
  EXPECT_EQ(run.errors, "");
}

// The diff goes to a file that cannot take it: the run fails and says so,
// whether or not --batch is given; the board is untouched either way.
TEST(ProgramUnattended, ADryRunWhoseDiffCannotBeWrittenFails) {
  for (const bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "--batch" : "without --batch");
    Board board;
    writeBoard(board);
    const std::string log = board.read("ul.log");
    // Keys arriving all the time end the pauses of the run without --batch.
    const std::string command =
        "cd '" + board.root().string() +
        "' && ( while printf k; do sleep 0.01; done ) 2>/dev/null | TAGSMITH_DRIVE_C='" +
        board.root().string() + "' TAGSMITH_DRIVE_D='" + board.path("d").string() + "' '" +
        TAGSMITH_BINARY + "' --dry-run" + (batch ? " --batch" : "") +
        " >/dev/full 2>errors; echo $? >status";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(board.read("status"), "1\n");
    const std::string errors = board.read("errors");
    EXPECT_TRUE(errors.ends_with(
        "tagsmith: standard output: the diff could not be written: No space left on device\n"))
        << errors;
    EXPECT_EQ(board.read("ul.log"), log);
  }
}

// A reader that stops early (| head) ends the diff there, quietly: the
// program is not killed by SIGPIPE half way through it.
TEST(ProgramUnattended, ADryRunWhoseReaderStopsEarlyEndsQuietly) {
  Board board;
  writeBoard(board);
  // The backup's diff holds the whole old log: far more than a pipe takes.
  std::vector<std::string> log;
  for (int line = 0; line < 4000; ++line) {
    log.push_back("*Old UL D:\\FILES\\OLD" + std::to_string(line) +
                  ".ZIP (1b), Dec-01-26 10:00:00");
  }
  log.push_back("Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00");
  board.write("ul.log", crlf(log));
  const std::string command =
      "cd '" + board.root().string() + "' && ( TAGSMITH_DRIVE_C='" + board.root().string() +
      "' TAGSMITH_DRIVE_D='" + board.path("d").string() + "' '" + TAGSMITH_BINARY +
      "' --dry-run --batch </dev/null 2>errors; echo $? >status ) | head -c 10 >/dev/null";
  // The program starts with SIGPIPE at its default, as a shell starts it,
  // not ignored as the runner has it here.
  const auto previous = std::signal(SIGPIPE, SIG_DFL);
  const int shell = std::system(command.c_str());
  std::signal(SIGPIPE, previous);
  ASSERT_EQ(shell, 0);
  EXPECT_EQ(board.read("status"), "0\n");
  EXPECT_EQ(board.read("errors").find("tagsmith: standard output"), std::string::npos)
      << board.read("errors");
}

}  // namespace
}  // namespace tagsmith::testing
