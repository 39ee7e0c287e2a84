// One run at a time.  A run holds the board's directory locked for its
// whole length and an upload directory while it copies and replaces the
// list there; the locks go with the process, however it ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "killed_program.h"
#include "program_runner.h"

namespace tagsmith::testing {
namespace {

const std::string line = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
const std::string list = "A.ZIP        First";
const std::string tagged = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";

// Another run's lock on a directory, as it holds one.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& directory)
      : fd_(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("no lock");
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(ProgramOneRun, ABoardBusyWithAnotherRunIsLeftUntouched) {
  Board board;
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({list}));
  const std::vector<std::string> before = board.files();
  const HeldLock otherRun(board.root());
  // Under --batch the caller is told by the exit status; a dry run waits
  // its turn like any other.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{}, 0}, {{"--batch"}, 3}, {{"--dry-run", "--batch"}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.front());
    const RunResult run = runProgram(board, RunOptions{c.args, {}});

    EXPECT_EQ(run.exitStatus, c.status);
    EXPECT_EQ(board.files(), before);
    EXPECT_EQ(board.read("ul.log"), crlf({line}));
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({list}));
    const std::string busy = "tagsmith: " + board.root().string() +
                             ": the board is busy with another run; this run touched no file\n";
    // A dry run's event lines share standard error with the notices.
    EXPECT_TRUE(run.errors.ends_with(busy)) << run.errors;
    EXPECT_EQ(run.errors.size() == busy.size(), c.args.size() < 2) << run.errors;
  }
}

// The program's own lock: a run sitting in its first pause holds the
// board, and a SIGKILL leaves nothing behind that keeps the next run out.
TEST(ProgramOneRun, ARunHoldsTheBoardUntilItEndsHoweverItEnds) {
  Board board;
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({list}));
  const std::vector<std::string> before = board.files();
  {
    KilledProgram first(board, false);
    ASSERT_TRUE(first.waitForOutput("    Firing up TAGSMITH... please wait..."));

    const RunResult second = runProgram(board);
    EXPECT_EQ(second.errors,
              "tagsmith: " + board.root().string() +
                  ": the board is busy with another run; this run touched no file\n");
    EXPECT_EQ(board.files(), before);
    EXPECT_EQ(board.read("ul.log"), crlf({line}));
    EXPECT_TRUE(first.kill());
  }
  const RunResult third = runProgram(board);

  EXPECT_EQ(third.errors, "");
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + line}));
}

// Nodes with logs of their own share upload directories, and areas share a
// list through links: a run waits for the other to finish with the list,
// where it lies, and then tags it.
TEST(ProgramOneRun, ARunWaitsForAnotherRunsListDirectory) {
  const struct {
    const char* what;
    const char* list;    // where the list's bytes are
    const char* locked;  // the directory the other run holds
  } cases[] = {
      {"the upload directory", "d/FILES/files.bbs", "d/FILES"},
      {"where a list that is a link leads", "d/lists/shared.bbs", "d/lists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({line}));
    board.write(c.list, crlf({list}));
    if (std::string(c.list) != "d/FILES/files.bbs") {
      std::filesystem::create_directories(board.path("d/FILES"));
      std::filesystem::create_symlink("../lists/shared.bbs", board.path("d/FILES/files.bbs"));
    }
    HeldLock otherRun(board.path(c.locked));

    auto running = std::async(std::launch::async, [&] { return runProgram(board); });
    EXPECT_EQ(running.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    EXPECT_EQ(board.read(c.list), crlf({list}));
    EXPECT_FALSE(board.exists(std::string(c.locked) + "/filesa.bbs"));
    otherRun.release();
    const RunResult run = running.get();

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    EXPECT_EQ(board.read(c.list), crlf({tagged}));
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + line}));
  }
}

// Where the file system keeps no locks, the run does its work unguarded
// and says so, once for each directory it could not lock; and where it
// keeps no leases either, once for each directory where it could not hold
// writers off a file it replaced (the file list, then the upload log).
TEST(ProgramOneRun, WithoutLocksOrLeasesTheRunGoesOnAndSaysSo) {
  Board board;
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({list}));

  const RunResult run =
      runProgram(board, Environment{{"TAGSMITH_DRIVE_C", board.root().string()},
                                    {"TAGSMITH_DRIVE_D", board.path("d").string()},
                                    {"LD_PRELOAD", TAGSMITH_NO_LOCKS_SHIM}});

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + line}));
  const std::string unguarded = ": the file system keeps no locks; the run goes on unguarded\n";
  const std::string unheld =
      ": the file system keeps no leases; other writers cannot be held off a file before it is "
      "deleted, and what they write to it after may be lost\n";
  const std::string root = "tagsmith: " + board.root().string();
  const std::string files = "tagsmith: " + board.path("d/FILES").string();
  EXPECT_EQ(run.errors, root + unguarded + files + unguarded + files + unheld + root + unheld);
}

// The board's own directory may be an upload directory, also one reached
// through a link (an area that is a link to the board): the run's two
// locks on it must not stand in each other's way.
TEST(ProgramOneRun, TheBoardsOwnDirectoryAsAnUploadDirectory) {
  for (const std::string directory : {"C:\\", "C:\\AREA\\"}) {
    SCOPED_TRACE(directory);
    Board board;
    board.write("ul.log", crlf({"Ann UL " + directory + "A.ZIP (10b), Dec-21-26 10:00:00"}));
    board.write("files.bbs", crlf({list}));
    std::filesystem::create_directory_symlink(board.root(), board.path("AREA"));

    const RunResult run = runProgram(board);

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    EXPECT_EQ(board.read("files.bbs"), crlf({tagged}));
  }
}

}  // namespace
}  // namespace tagsmith::testing
