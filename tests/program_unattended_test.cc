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
       "ended: 5 log lines read, 3 uploads tagged, 0 left, 2 lists rewritten, S seconds\n"},
      {"a run stopped by a fatal report", "no upload line", 1,
       "tagged A.ZIP in ROOT/d/FILES/files.bbs: Uploader: Ann on Dec-21-26\n"
       "tagged B.ZIP in ROOT/d/FILES/files.bbs: Uploader: Jos\\x82 on Dec-22-26\n"
       "tagged C.ZIP in ROOT/d/GAMES/files.bbs: Uploader: Cy on Dec-23-26\n"
       "no entry for NONE.ZIP in ROOT/d/GAMES/files.bbs\n"
       "stopped: Illegal function call in line 0 of module TAGSMITH at address XXXX:XXXX\n"
       "ended: 6 log lines read, 3 uploads tagged, 0 left, 2 lists rewritten, S seconds\n"},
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

// Under --keep-going a line that cannot be done for a reason of its own
// (no upload line's layout, an area retired from the disk, an area whose
// list is gone, a drive not mapped) is left unmarked for the next run and named, and the run
// goes on with the lines after it.  The next run tries exactly those
// again: once the sysop has mended them, they are done, and no line done
// before is tagged twice.
TEST(ProgramUnattended, KeepGoingLeavesTheLinesItCannotDoForTheNextRun) {
  const std::vector<std::string> log = {"Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00",
                                        "garbage from a crashed node",
                                        "Bo UL D:\\RETIRED\\R.ZIP (10b), Dec-21-26 11:00:00",
                                        "Cy UL D:\\GAMES\\C.ZIP (30b), Dec-23-26 12:00:00",
                                        "Dee UL D:\\NOLIST\\N.ZIP (40b), Dec-24-26 13:00:00",
                                        "Eve UL D:\\FILES\\B.ZIP (20b), Dec-22-26 11:00:00",
                                        "Fay UL Q:\\UP\\Q.ZIP (50b), Dec-25-26 14:00:00"};
  Board board;
  board.write("ul.log", crlf(log));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        An archive", "B.ZIP        Another"}));
  board.write("d/GAMES/files.bbs", crlf({"C.ZIP        A game"}));
  std::filesystem::create_directories(board.path("d/NOLIST"));

  const RunResult run = runWith(board, {"--batch", "--keep-going"});

  EXPECT_EQ(run.exitStatus, 4) << run.output;
  EXPECT_EQ(withoutSeconds(run.output),
            withRoot("tagged A.ZIP in ROOT/d/FILES/files.bbs: Uploader: Ann on Dec-21-26\n"
                     "left line 2 for the next run: Illegal function call\n"
                     "left line 3 for the next run: Path not found\n"
                     "tagged C.ZIP in ROOT/d/GAMES/files.bbs: Uploader: Cy on Dec-23-26\n"
                     "left line 5 for the next run: Bad file name or number\n"
                     "tagged B.ZIP in ROOT/d/FILES/files.bbs: Uploader: Eve on Dec-22-26\n"
                     "left line 7 for the next run: Device unavailable\n"
                     "ended: 7 log lines read, 3 uploads tagged, 4 left, 2 lists rewritten, "
                     "S seconds\n",
                     board));
  EXPECT_EQ(board.read("ul.log"),
            crlf({"*" + log[0], log[1], log[2], "*" + log[3], log[4], "*" + log[5], log[6]}));
  const std::string logPath = "tagsmith: " + board.path("ul.log").string() + ": line ";
  for (const char* left :
       {"2 left for the next run: Illegal function call", "3 left for the next run: Path not found",
        "5 left for the next run: Bad file name or number",
        "7 left for the next run: Device unavailable"}) {
    EXPECT_NE(run.errors.find(logPath + left), std::string::npos) << run.errors;
  }
  EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "d/GAMES/files.bbs",
                                                     "tgs.old", "ul.log"}));

  // The sysop mends two of them; the garbage line is left again.
  std::filesystem::create_directories(board.path("d/RETIRED"));
  board.write("d/RETIRED/files.bbs", crlf({"R.ZIP        Back again"}));
  board.write("d/NOLIST/files.bbs", crlf({"N.ZIP        Listed now"}));
  const std::string a = board.read("d/FILES/files.bbs");
  const RunResult next = runWith(board, {"--batch", "--keep-going"});

  EXPECT_EQ(next.exitStatus, 4) << next.output;
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + log[0], log[1], "*" + log[2], "*" + log[3],
                                        "*" + log[4], "*" + log[5], log[6]}));
  EXPECT_EQ(board.read("d/FILES/files.bbs"), a) << "the lines done before are not done again";
  EXPECT_EQ(board.read("d/RETIRED/files.bbs"),
            crlf({"R.ZIP        [   0] Uploader: Bo on Dec-21-26 Back again"}));
  EXPECT_EQ(board.read("d/NOLIST/files.bbs"),
            crlf({"N.ZIP        [   0] Uploader: Dee on Dec-24-26 Listed now"}));

  // Without the option the same line still stops the run.
  const RunResult stopped = runWith(board, {"--batch"});
  EXPECT_EQ(stopped.exitStatus, 1) << stopped.output;
}

// With nothing to do a batch run writes its summary alone.
TEST(ProgramUnattended, ABatchRunWithNothingToDoWritesOneLine) {
  Board board;
  board.write("ul.log", crlf({"*Old UL D:\\FILES\\OLD.ZIP (1b), Dec-01-26 10:00:00"}));
  const RunResult run = runWith(board, {"--batch"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(withoutSeconds(run.output),
            "ended: 1 log line read, 0 uploads tagged, 0 left, 0 lists rewritten, S seconds\n");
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
