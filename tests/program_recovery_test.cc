// What a run does with files an earlier run, another tool or the sysop
// left under the program's own names: it acts on what a record of the
// earlier run says, never on what files look like.  Nothing a sysop
// removed comes back, and nothing foreign gets into a list or a log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "board_shim.h"
#include "program_runner.h"
#include "testing/fatal_report.h"

namespace tagsmith::testing {
namespace {

const std::string annLine = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
const std::string benLine = "Ben UL D:\\FILES\\B.ZIP (10b), Dec-21-26 11:00:00";
const std::string taggedA = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";
const std::string taggedB = "B.ZIP        [   0] Uploader: Ben on Dec-21-26 Second";

void expectFinished(const RunResult& run) {
  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_FALSE(hasFatalReport(run.output)) << run.output;
}

// No record says that a run finished the new list found beside a list:
// whatever it holds (a copy a full disk tore, one finished before the
// sysop mended the list, a stale one of an older tool, the sysop's own
// file of that name), the list is copied anew from files.bbs, and the
// new list is named.
TEST(ProgramRecovery, ANewListNoRecordNamesIsNeverMergedIntoTheList) {
  const std::string b = "B.ZIP        Second";
  const struct {
    const char* what;
    const char* name;
    std::string newList;
    std::string list;
    std::string left;
  } cases[] = {
      {"a finished-looking new list beside a list the board started", "filesa.bbs",
       crlf({taggedA, b}), crlf({"NEW.ZIP      Board's new"}), crlf({"NEW.ZIP      Board's new"})},
      {"a copy a full disk tore, the list mended since", "filesa.bbs",
       crlf({taggedA}) + "B.ZIP        Sec", crlf({"A.ZIP        First", "B.ZIP        Mended"}),
       crlf({taggedA, "B.ZIP        Mended"})},
      {"a copy finished before the sysop deleted an entry", "filesa.bbs",
       crlf({taggedA, b, "GONE.ZIP     Deleted"}), crlf({"A.ZIP        First", b}),
       crlf({taggedA, b})},
      {"a stale one an older tool left in upper case", "FILESA.BBS",
       crlf({"OLD.ZIP      Old tool"}), crlf({"A.ZIP        First", b}), crlf({taggedA, b})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({annLine}));
    board.write(std::string("d/FILES/") + c.name, c.newList);
    board.write("d/FILES/files.bbs", c.list);

    const RunResult run = runProgram(board);

    expectFinished(run);
    EXPECT_EQ(board.read("d/FILES/files.bbs"), c.left);
    EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
    EXPECT_NE(run.errors.find(board.path("d/FILES").string() + "/" + c.name +
                              ": a filesa.bbs no run of this program finished"),
              std::string::npos)
        << run.errors;
  }
}

// A name the program makes for itself that leads to a file with other
// names (what `ln`, `cp -al` or a snapshot's restore leaves) is neither
// written through nor read: the name goes, and the file stays as it was.
TEST(ProgramRecovery, AHardLinkAtTheNewListIsNeitherWrittenThroughNorPublished) {
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));
  board.write("notes.txt", "the sysop's notes\r\n");
  ASSERT_EQ(::link(board.path("notes.txt").c_str(), board.path("d/FILES/filesa.bbs").c_str()), 0);

  const RunResult run = runProgram(board);

  expectFinished(run);
  EXPECT_EQ(board.read("notes.txt"), "the sysop's notes\r\n");
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedA}));
  EXPECT_EQ(board.files(),
            (std::vector<std::string>{"d/FILES/files.bbs", "notes.txt", "tgs.old", "ul.log"}));
  EXPECT_NE(run.errors.find(board.path("d/FILES/filesa.bbs").string() +
                            ": a file with 2 names where this program keeps its own file"),
            std::string::npos)
      << run.errors;
}

// A run is killed between deleting the old list and renaming the new one;
// the sysop puts a list there before the next run: a backup put back (cp,
// or rsync, which renames its copy into place), or the list sorted.  That
// file is no list the board started, whether or not it begins as the old
// list did: it stays the list, nothing of it is added to the new list,
// which is kept aside, and the list is copied anew.
TEST(ProgramRecovery, AListPutThereAfterAnInterruptedRunIsNotMergedIntoTheNewOne) {
  const std::string backup = crlf({"A.ZIP        First", "B.ZIP        Second"});
  const struct {
    const char* what;
    bool renamedIntoPlace;
    std::string putThere;
    std::string left;
    const char* why;
  } cases[] = {
      {"a backup put back by cp", false, backup, crlf({taggedA, "B.ZIP        Second"}),
       ": a new list whose old one was put back"},
      {"a backup put back by rsync", true, backup, crlf({taggedA, "B.ZIP        Second"}),
       ": a new list whose old one was put back"},
      {"the list sorted", true, crlf({"B.ZIP        Second", "A.ZIP        First"}),
       crlf({"B.ZIP        Second", taggedA}), ": a new list whose old one was replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({annLine}));
    board.write("d/FILES/files.bbs", backup);
    struct stat old {};
    ASSERT_EQ(::stat(board.path("d/FILES/files.bbs").c_str(), &old), 0);
    const RunResult killed = runProgram(board, withBoardShim(board, killedAfterTheListDeletion));
    ASSERT_FALSE(board.exists("d/FILES/files.bbs")) << killed.output;
    // The list put there must be another file by its number too: one that
    // takes the number the deleted list freed is kept under another name,
    // so that the number stays taken, and the list is put there again.
    int spares = 0;
    for (;;) {
      if (c.renamedIntoPlace) {
        board.write("d/FILES/.files.bbs.tmp", c.putThere);
        std::filesystem::rename(board.path("d/FILES/.files.bbs.tmp"),
                                board.path("d/FILES/files.bbs"));
      } else {
        board.write("d/FILES/files.bbs", c.putThere);
      }
      struct stat putThere {};
      ASSERT_EQ(::stat(board.path("d/FILES/files.bbs").c_str(), &putThere), 0);
      if (putThere.st_ino != old.st_ino) break;
      ASSERT_LT(spares, 8) << "every new file gets the old list's inode number";
      std::filesystem::rename(board.path("d/FILES/files.bbs"),
                              board.path("spare" + std::to_string(spares++)));
    }
    while (spares > 0) std::filesystem::remove(board.path("spare" + std::to_string(--spares)));

    const RunResult run = runProgram(board);

    expectFinished(run);
    EXPECT_EQ(board.read("d/FILES/files.bbs"), c.left);
    EXPECT_EQ(board.read("d/FILES/filesa.001"), crlf({taggedA, "B.ZIP        Second"}));
    EXPECT_NE(run.errors.find(board.path("d/FILES/filesa.001").string() + c.why), std::string::npos)
        << run.errors;
  }
}

// A run is killed between deleting a list stored as FILES.BBS and
// renaming the new one: the next run publishes the new list under the
// spelling the old one had, as the run killed would have.  The record
// that tells it so is on the new list itself, or, on a disk that keeps
// no user attributes, in a file beside it; the published list keeps no
// record.
TEST(ProgramRecovery, AListPublishedAfterAnInterruptedRunKeepsItsSpelling) {
  const std::string note = "user.tagsmith";
  for (const bool notes : {true, false}) {
    SCOPED_TRACE(notes ? "record on the new list" : "record file");
    Board board;
    board.write("ul.log", crlf({annLine}));
    board.write("d/FILES/FILES.BBS", crlf({"A.ZIP        First", "B.ZIP        Second"}));
    const RunResult killed =
        runProgram(board, withBoardShim(board, notes ? killedAfterTheListDeletion
                                                     : killedAfterTheListDeletionWithoutNotes));
    ASSERT_FALSE(board.exists("d/FILES/FILES.BBS")) << killed.output;
    EXPECT_EQ(board.exists("d/FILES/filesa.rec"), !notes);
    EXPECT_EQ(::getxattr(board.path("d/FILES/filesa.bbs").c_str(), note.c_str(), nullptr, 0) > 0,
              notes);

    const RunResult run = runProgram(board);

    expectFinished(run);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(board.read("d/FILES/FILES.BBS"), crlf({taggedA, "B.ZIP        Second"}));
    EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/FILES.BBS", "tgs.old", "ul.log"}));
    errno = 0;
    EXPECT_LT(::getxattr(board.path("d/FILES/FILES.BBS").c_str(), note.c_str(), nullptr, 0), 0);
    EXPECT_EQ(errno, ENODATA);
  }
}

// A copy of the new list a killed run left, made with its extended
// attributes (cp -a, rsync -X), carries the run's record too, but is
// another file: no record speaks for it, and the next run says so.
TEST(ProgramRecovery, ACopyOfTheNewListWithItsAttributesIsNotTheRunsOwn) {
  const std::string note = "user.tagsmith";
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
  const RunResult killed = runProgram(board, withBoardShim(board, killedAfterTheListDeletion));
  ASSERT_FALSE(board.exists("d/FILES/files.bbs")) << killed.output;
  const std::string newList = board.path("d/FILES/filesa.bbs").string();
  std::string value(256, '\0');
  const ssize_t size = ::getxattr(newList.c_str(), note.c_str(), value.data(), value.size());
  ASSERT_GT(size, 0);
  value.resize(static_cast<std::size_t>(size));
  const std::string copy = board.path("d/FILES/copy.tmp").string();
  board.write("d/FILES/copy.tmp", board.read("d/FILES/filesa.bbs"));
  ASSERT_EQ(::setxattr(copy.c_str(), note.c_str(), value.data(), value.size(), 0), 0);
  std::filesystem::rename(copy, newList);

  const RunResult run = runProgram(board);

  expectFinished(run);
  EXPECT_NE(run.errors.find("no record of the run that made it"), std::string::npos) << run.errors;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedA, "B.ZIP        Second"}));
}

// The sysop saves the list in an editor while the run copies it: by
// renaming a new file onto it (vim, sed -i) or by writing over it (nano,
// cat >).  The run copies again from what is there now; the edit is kept
// whole, and nothing of the list as it was is spliced into it.
TEST(ProgramRecovery, AListEditedWhileItIsCopiedKeepsTheEdit) {
  const std::string added = "NEW.ZIP      Added by the sysop";
  for (const char* editor : {"editor-rename", "editor-overwrite"}) {
    SCOPED_TRACE(editor);
    Board board;
    board.write("ul.log", crlf({annLine}));
    board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));

    const RunResult run = runProgram(
        board, withBoardShim(board, {{"BOARD_SHIM_AT", editor}, {"BOARD_SHIM_LINE", added}}));

    expectFinished(run);
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({added, taggedA, "B.ZIP        Second"}));
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine}));
    EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
    EXPECT_EQ(run.errors, "");
  }
}

// After a finished run the sysop keeps the log as logs are kept: moves it
// away and starts an empty one, deletes it, trims its old lines.  The
// backup the last run left never brings a line back, and the runs after
// handle only what the board logs since.
TEST(ProgramRecovery, LogMaintenanceBetweenRunsIsNeverUndone) {
  const std::string eveLine = "Eve UL D:\\FILES\\E.ZIP (10b), Dec-22-26 09:00:00";
  const struct {
    const char* what;
    void (*maintain)(const Board&);
    std::vector<std::string> keptAside;
  } cases[] = {
      {"moved away, an empty log in its place",
       [](const Board& board) {
         std::filesystem::rename(board.path("ul.log"), board.path("ul.log.1"));
         board.write("ul.log", "");
       },
       {"ul.log.1"}},
      {"deleted", [](const Board& board) { std::filesystem::remove(board.path("ul.log")); }, {}},
      {"its first line trimmed off",
       [](const Board& board) { board.write("ul.log", crlf({"*" + benLine})); },
       {}},
  };
  // Where writers cannot be held off the log, each run leaves a record of
  // the backup behind: the maintenance undoes nothing there either.
  for (const bool leases : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (leases ? "" : ", no leases"));
      Board board;
      const Environment environment =
          leases ? Environment{{"TAGSMITH_DRIVE_C", board.root().string()},
                               {"TAGSMITH_DRIVE_D", board.path("d").string()}}
                 : Environment{{"TAGSMITH_DRIVE_C", board.root().string()},
                               {"TAGSMITH_DRIVE_D", board.path("d").string()},
                               {"LD_PRELOAD", TAGSMITH_NO_LOCKS_SHIM}};
      board.write("ul.log", crlf({annLine, benLine}));
      board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
      expectFinished(runProgram(board, environment));
      board.write("tgs.old", crlf({annLine, benLine}));
      c.maintain(board);
      (void)runProgram(board, environment);
      // The board logs one more upload.
      const std::string before = board.exists("ul.log") ? board.read("ul.log") : "";
      board.write("ul.log", before + crlf({eveLine}));

      expectFinished(runProgram(board, environment));

      const std::string kept = board.exists("ul.log") ? board.read("ul.log") : "";
      EXPECT_EQ(kept.find("Ann UL"), std::string::npos) << kept;
      EXPECT_NE(kept.find("*" + eveLine + "\r\n"), std::string::npos) << kept;
      EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedA, taggedB}));
      std::vector<std::string> files = {"d/FILES/files.bbs", "tgs.old", "ul.log"};
      files.insert(files.end(), c.keptAside.begin(), c.keptAside.end());
      if (!leases) files.emplace_back("tgs.rec");
      std::sort(files.begin(), files.end());
      EXPECT_EQ(board.files(), files);
    }
}

// A backup that is a second name of another file, or a set-aside log no
// record names, puts nothing into the upload log: the first loses its
// name, the second is kept aside, and both are named.
TEST(ProgramRecovery, ABackupOrSetAsideLogNoRunLeftPutsNothingIntoTheLog) {
  Board board;
  board.write("ul.log", crlf({annLine}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
  board.write("notes.txt", crlf({benLine}));
  ASSERT_EQ(::link(board.path("notes.txt").c_str(), board.path("TGS.OLD").c_str()), 0);
  board.write("tgs.new", crlf({benLine}));

  const RunResult run = runProgram(board);

  expectFinished(run);
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + annLine}));
  EXPECT_EQ(board.read("notes.txt"), crlf({benLine}));
  EXPECT_EQ(board.read("tgs.001"), crlf({benLine}));
  EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/files.bbs", "notes.txt", "tgs.001",
                                                     "tgs.old", "ul.log"}));
  EXPECT_NE(run.errors.find(board.path("TGS.OLD").string() + ": a file with 2 names"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find(board.path("tgs.001").string() + ": a tgs.new no record"),
            std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace tagsmith::testing
