// One run at a time, on a real terminal: a run whose fatal report waits for
// a key, perhaps for hours, has written its last byte, so it keeps neither
// its board nor an upload directory from the other runs meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "program_runner.h"
#include "tmux_session.h"

namespace tagsmith {
namespace {

using testing::Board;
using testing::crlf;
using testing::RunResult;

bool shows(TmuxSession& tmux, const std::string& text) {
  return tmux.text().find(text) != std::string::npos;
}

TEST(ProgramOneRunTerminal, ARunWaitingForAKeyAfterItsReportHoldsNoLock) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  Board board;
  Board neighbour;  // another node's board, sharing the upload directory
  const std::string line = "Ann UL D:\\FILES\\A.ZIP (1b), Dec-21-26 10:00:00";
  board.write("ul.log", crlf({line}));
  // A list the program cannot read: the report comes while the run holds
  // both the board and the upload directory.
  std::filesystem::create_directories(board.path("d/FILES/files.bbs"));
  const std::string root = board.root().string();
  TmuxSession tmux(80, 25,
                   "cd " + root + " && env TAGSMITH_DRIVE_C=" + root +
                       " TAGSMITH_DRIVE_D=" + board.path("d").string() + " " + TAGSMITH_BINARY +
                       " 2>/dev/null; exec sleep 600");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, "Firing up TAGSMITH"); })) << tmux.text();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.sendKeys("k");
  ASSERT_TRUE(waitFor([&] { return shows(tmux, "Hit any key to return to system"); }))
      << tmux.text();

  std::filesystem::remove(board.path("d/FILES/files.bbs"));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
  neighbour.write("ul.log", crlf({"Bob UL D:\\FILES\\B.ZIP (1b), Dec-21-26 11:00:00"}));
  auto neighbourRun = std::async(std::launch::async, [&] {
    return testing::runProgram(neighbour, {{"TAGSMITH_DRIVE_C", neighbour.root().string()},
                                           {"TAGSMITH_DRIVE_D", board.path("d").string()}});
  });
  const bool neighbourEnded =
      neighbourRun.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  if (!neighbourEnded) tmux.sendKeys("k");  // lets the neighbour's run go on
  EXPECT_TRUE(neighbourEnded) << "the neighbour's run waited for the upload directory";
  EXPECT_EQ(neighbourRun.get().errors, "");
  const RunResult again = testing::runProgram(board);

  EXPECT_EQ(again.errors, "") << "the board was still held";
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({"A.ZIP        [   0] Uploader: Ann on Dec-21-26 First",
                  "B.ZIP        [   0] Uploader: Bob on Dec-21-26 Second"}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + line}));
  tmux.sendKeys("k");
}

}  // namespace
}  // namespace tagsmith
