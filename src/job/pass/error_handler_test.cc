// The job's handler under the real trap: the warning of "File not found" on
// the screen, and the recovery of the file-list rename, which must delete
// the old list of that one directory and nothing else.
#include "job/pass/error_handler.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "job/list/file_list.h"
#include "job/vocabulary.h"
#include "testing/screen_harness.h"
#include "testing/trap_fixture.h"

namespace tagsmith {
namespace {

struct HandlerTest : ::testing::Test {
  HandlerTest() {
    host.trap.installTrap([this] { onRunError(job, host.trap); });
    job.record.directory = "C:\\UP\\";
  }

  // As a copy that met the upload's entry leaves it: the old list read to
  // its end, still open for the replacement.
  void copied() {
    host.channels.openForInput("C:\\UP\\files.bbs", channel::fileList);
    host.channels.watchForChanges(channel::fileList);
    host.channels.markBeingReplaced(channel::fileList);
    Text line;
    while (!host.channels.atEndOfFile(channel::fileList))
      host.channels.readLine(channel::fileList, line);
    job.replacement.entryFound = true;
    job.replacement.oldList = host.channels.identityOfOpen(channel::fileList);
  }

  // Standard output is the screen, standard input is not a terminal: the
  // screen shows everything and a fatal report does not wait.
  TrapHost host{false, ConsoleOutput::screen};
  Notices notices;
  RunEvents events{nullptr, host.channels, host.clock};
  BoardUser boardUser{host.fs, host.drives, notices};
  Job job{host.trap, host.channels, host.locks, boardUser, host.console, notices, events};
};

void expectColour(const ConsoleState& screen, int row, std::size_t length, int colour) {
  for (int column = 1; column <= static_cast<int>(length); ++column) {
    ASSERT_EQ(screen.cell(row, column).foreground.number(), colour)
        << "row " << row << " column " << column;
  }
}

TEST_F(HandlerTest, FileNotFoundWarnsInRedAndWhiteBeepsFourTimesAndGoesOn) {
  bool after = false;
  host.trap.statement([&] { host.channels.openForInput("ul.log", channel::uploadLog); });
  host.trap.statement([&] {
    after = true;
    host.console.printLine("next");
  });

  const ConsoleState& screen = host.display.screen();
  const std::string first = "Filesa.bbs not found. No backup has been made.";
  const std::string second = "Check your files.bbs directories.";
  EXPECT_EQ(rowOf(screen, 1), paddedRow(first));
  expectColour(screen, 1, first.size(), 12);
  EXPECT_EQ(rowOf(screen, 2), paddedRow(second));
  expectColour(screen, 2, second.size(), 15);
  EXPECT_EQ(rowOf(screen, 3), paddedRow("next"));
  expectColour(screen, 3, 4, 15);
  EXPECT_EQ(host.written(), "\a\a\a\a");
  EXPECT_TRUE(after);
  EXPECT_EQ(job.trappedNumber, ErrorNumber::fileNotFound);
  EXPECT_EQ(host.trap.errorNumber(), std::nullopt);
}

TEST_F(HandlerTest, TheFileListRenameDeletesOnlyThatDirectorysListAndRunsAgain) {
  host.fs.putFile("/c/up/files.bbs", "old list\r\n");
  host.fs.putFile("/c/up/filesa.bbs", "new list\r\n");
  host.fs.putFile("/c/files.bbs", "list of the current directory\r\n");
  host.fs.putFile("/c/other/files.bbs", "another list\r\n");
  copied();
  auto expected = host.fs.files();
  expected.erase("/c/up/filesa.bbs");
  expected["/c/up/files.bbs"] = "new list\r\n";

  replaceFileList(job);

  EXPECT_EQ(host.fs.files(), expected);
  EXPECT_EQ(host.fs.calls(FsOp::remove), 2) << "the old list and the replacement's record";
  EXPECT_EQ(host.fs.calls(FsOp::rename), 2);
  const ConsoleState& screen = host.display.screen();
  EXPECT_EQ(rowOf(screen, 1), paddedRow("    Creating a new files.bbs..."));
  expectColour(screen, 1, 31, 12);
  EXPECT_EQ(rowOf(screen, 2), paddedRow("    Writing a new files.bbs"));
  expectColour(screen, 2, 27, 10);
  EXPECT_EQ(host.written(), "") << "no warning, no bell";
  EXPECT_EQ(host.trap.errorNumber(), std::nullopt);
}

// The retried rename meets "File already exists" once more: the recovery
// runs again, and its deletion now finds no list.  That error arises inside
// the handler, so it is not trapped: the report names the deletion.
TEST_F(HandlerTest, ARenameThatFailsAgainEndsAtTheRecoverysOwnDeletion) {
  host.fs.putFile("/c/up/files.bbs", "old list\r\n");
  host.fs.putFile("/c/up/filesa.bbs", "new list\r\n");
  copied();
  host.fs.failCall(FsOp::rename, 2, EEXIST);

  host.runToEnd([&] { replaceFileList(job); });

  EXPECT_EQ(maskAddresses(host.written()), reportLine("File not found", "hhhh:hhhh"));
  EXPECT_EQ(host.fs.fileBytes("/c/up/filesa.bbs"), "new list\r\n");
  EXPECT_FALSE(host.fs.fileBytes("/c/up/files.bbs"));
  EXPECT_EQ(host.fs.calls(FsOp::rename), 2) << "the rename is not tried a third time";
}

TEST_F(HandlerTest, EveryOtherErrorIsGivenUpAtItsOwnStatement) {
  host.fs.putFile("/c/up/files.bbs", "old list\r\n");
  host.runToEnd([&] { host.trap.statement([] { raiseError(ErrorNumber::diskFull); }); });
  EXPECT_EQ(maskAddresses(host.written()), reportLine("Disk full", "hhhh:hhhh"));
  EXPECT_EQ(host.display.screen().cell(1, 1).asFound, true) << "nothing printed before the report";
  EXPECT_EQ(host.fs.fileBytes("/c/up/files.bbs"), "old list\r\n");
}

}  // namespace
}  // namespace tagsmith
