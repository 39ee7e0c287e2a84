// Signals that are not a key: a standard output closed while the run goes
// on (the program piped into head), and a write past the file-size limit.
// Neither may stop the job half-way through its files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "one_upload.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

using oneUpload::listLine;
using oneUpload::logLine;
using oneUpload::taggedLine;

TEST(ProgramSignals, AClosedStandardOutputDropsTheScreenAndTheJobFinishes) {
  Board board;
  oneUpload::write(board);

  const StartedProgram program = startProgram(board);
  ::close(program.output);
  int status = 0;
  // Keys end the pauses, as for any run.
  while (::waitpid(program.pid, &status, WNOHANG) == 0) {
    const char key = 'k';
    [[maybe_unused]] const auto sent = ::write(program.input, &key, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(program.input);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + logLine}));
}

// The limit holds for the program started while it is set; this process
// writes no file meanwhile, so the copy of the program that a run as
// another user than root starts is made before.
TEST(ProgramSignals, AWritePastTheFileSizeLimitIsDiskFull) {
  Board board;
  const std::string list = crlf({listLine, std::string(300000, 'd')});
  board.write("ul.log", crlf({logLine}));
  board.write("d/FILES/files.bbs", list);

  (void)programForAnyUser();
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const RunResult run = runProgram(board);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);

  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_TRUE(endsWithFatalReport(run.output, "Disk full")) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), list);
  EXPECT_EQ(board.read("ul.log"), crlf({logLine}));
}

}  // namespace
}  // namespace tagsmith::testing
