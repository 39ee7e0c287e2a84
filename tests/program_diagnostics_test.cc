// What the sysop is told on standard error once the screen is given back:
// the file each problem concerns, by its DOS name and its host path, or
// the log line that could not be read, by its number.  The screen and the
// redirected output stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

std::string uploadInto(const std::string& directory) {
  return "Ann UL D:\\" + directory + "\\A.ZIP (10b), Dec-21-26 10:00:00";
}

TEST(ProgramDiagnostics, EachProblemIsNamedOnStandardErrorByItsFile) {
  const struct {
    const char* what;
    std::vector<std::string> log;
    const char* report;  // the fatal report's text on standard output
    std::string notice;  // standard error, with ROOT for the board's root
  } cases[] = {
      {"a log line that is no upload line, with a control byte and a byte of no UTF-8",
       {uploadInto("FILES"), "Bob sent \x01 M\xfcller"},
       "Illegal function call",
       "tagsmith: ROOT/ul.log: line 2 is not an upload line: Bob sent \\x01 M\\xfcller\n"},
      {"an upload directory that does not exist",
       {uploadInto("NOPE")},
       "Path not found",
       "tagsmith: D:\\NOPE\\FILES.BBS (ROOT/d/NOPE): Path not found: ROOT/d has no directory "
       "NOPE\n"},
      {"an upload directory without its list",
       {uploadInto("EMPTY")},
       "Bad file name or number",
       "tagsmith: D:\\EMPTY\\FILES.BBS (ROOT/d/EMPTY/files.bbs): File not found\n"},
      {"a list that is a directory",
       {uploadInto("ODD")},
       "Path/File access error",
       "tagsmith: D:\\ODD\\FILES.BBS (ROOT/d/ODD/files.bbs): Path/File access error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf(c.log));
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        An archive"}));
    std::filesystem::create_directories(board.path("d/EMPTY"));
    std::filesystem::create_directories(board.path("d/ODD/files.bbs"));

    const RunResult run = runProgram(board);

    EXPECT_EQ(run.exitStatus, 0);
    std::string notice = c.notice;
    for (std::size_t at; (at = notice.find("ROOT")) != std::string::npos;) {
      notice.replace(at, 4, board.root().string());
    }
    EXPECT_EQ(run.errors, notice);
    EXPECT_TRUE(hasFatalReport(run.output, c.report)) << run.output;
    EXPECT_EQ(run.output.find("tagsmith:"), std::string::npos) << "nothing of it on the screen";
    EXPECT_EQ(run.output.find(board.root().string()), std::string::npos) << run.output;
  }
}

// Each report says what to do about it: the variable to set, the right
// that is missing and whose, the file that is read-only or that refused,
// the directory that is missing.  Run as root, the run acts as the
// board's owner, here a user of no rights beyond the board.
TEST(ProgramDiagnostics, EachReportSaysWhatToDo) {
  const std::string user = std::to_string(boardUser);
  const struct {
    const char* what;
    Environment drives;                         // ROOT for the board's root
    std::function<bool(const Board&)> prepare;  // false: the host cannot do it here
    std::string notice;
  } cases[] = {
      {"a drive of the log that is not mapped",
       {{"TAGSMITH_DRIVE_C", "ROOT"}},
       nullptr,
       "tagsmith: D:\\FILES\\FILES.BBS: Device unavailable; set TAGSMITH_DRIVE_D to the host "
       "directory of D:\n"},
      {"a drive variable in the wrong case and one misspelt",
       {{"TAGSMITH_DRIVE_C", "ROOT"},
        {"TAGSMITH_DRIVE_d", "ROOT/d"},
        {"TAGSMITH_DIRVE_D", "ROOT/d"}},
       nullptr,
       "tagsmith: TAGSMITH_DRIVE_d: no setting of this program, ignored; did you mean "
       "TAGSMITH_DRIVE_D?\n"
       "tagsmith: TAGSMITH_DIRVE_D: no setting of this program, ignored; did you mean "
       "TAGSMITH_DRIVE_D?\n"
       "tagsmith: D:\\FILES\\FILES.BBS: Device unavailable; set TAGSMITH_DRIVE_D to the host "
       "directory of D:\n"},
      {"a read-only list",
       {},
       [](const Board& board) {
         std::filesystem::permissions(board.path("d/FILES/files.bbs"),
                                      std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
         return true;
       },
       "tagsmith: D:\\FILES\\FILES.BBS (ROOT/d/FILES/files.bbs): Path/File access error: the "
       "file is read-only (mode 0444)\n"},
      {"an area directory the board's user may not write in",
       {},
       [&](const Board& board) {
         if (::geteuid() != 0) return false;
         for (const auto& entry : std::filesystem::recursive_directory_iterator(board.root())) {
           if (::chown(entry.path().c_str(), boardUser, boardUser) != 0) return false;
         }
         return ::chown(board.root().c_str(), boardUser, boardUser) == 0 &&
                ::chown(board.path("d/FILES").c_str(), 0, 0) == 0 &&
                ::chmod(board.path("d/FILES").c_str(), 0755) == 0;
       },
       "tagsmith: D:\\FILES\\FILESA.BBS (ROOT/d/FILES/filesa.bbs): Permission denied: user " +
           user +
           ", whom this run acts as, has no write right in the directory ROOT/d/FILES (owner user "
           "0, group 0, mode 0755)\n"},
      {"an upload log that may not be renamed",
       {},
       [](const Board& board) {
         const std::string command =
             "chattr +i '" + board.path("ul.log").string() + "' 2>/dev/null";
         return std::system(command.c_str()) == 0;
       },
       "tagsmith: C:\\UL.LOG (ROOT/ul.log): Operation not permitted (immutable or append-only? "
       "lsattr tells)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({uploadInto("FILES")}));
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        An archive"}));
    if (c.prepare && !c.prepare(board)) {
      std::cout << "skipped here: " << c.what << "\n";
      continue;
    }
    const auto withRoot = [&](std::string text) {
      for (std::size_t at; (at = text.find("ROOT")) != std::string::npos;) {
        text.replace(at, 4, board.root().string());
      }
      return text;
    };
    RunOptions options;
    options.args = {"--batch"};
    if (!c.drives.empty()) {
      Environment drives;
      for (const auto& [name, value] : c.drives) drives.emplace_back(name, withRoot(value));
      options.drives = drives;
    }
    const RunResult run = runProgram(board, options);
    // The board is removed afterwards, which an immutable log would stop.
    const std::string mutable_ = "chattr -i '" + board.path("ul.log").string() + "' 2>/dev/null";
    [[maybe_unused]] const int mended = std::system(mutable_.c_str());

    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, withRoot(c.notice));
  }
}

}  // namespace
}  // namespace tagsmith::testing
