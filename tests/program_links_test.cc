// Links under the names the program writes its own files to, and the
// rights a replaced file hands on.  A link planted at the new file list or
// at the temporary log leads the run nowhere: what it points to is neither
// written nor published, the link goes and the sysop is told.  An upload
// log that is a link is refused before anything is touched.  The new list
// and the new upload log keep the mode, group and owner of what they
// replace; a run that may not keep the owner says so.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

namespace fs = std::filesystem;

const std::string line = "Eve UL D:\\FILES\\X.ZIP (10b), Dec-21-26 10:00:00";
const std::string tagged = "X.ZIP        [   0] Uploader: Eve on Dec-21-26 Mine";
const std::string victimBytes = "the victim's own bytes\r\n";

bool hasLine(const std::string& errors, const std::string& text) {
  return errors.find(text) != std::string::npos;
}

// A link at the new list's name, left there before the run, to a file of
// someone else's.  Beside the old list the recovery would take it for a
// list the board started and publish it with the old lines; alone, it
// would take it for a new list whose old one was deleted and publish it as
// it is.
TEST(ProgramLinks, ALinkAtTheNewListIsNeitherWrittenNorPublished) {
  const struct {
    const char* what;
    bool oldList;
  } cases[] = {{"beside the old list", true}, {"where no list is", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    Board elsewhere;
    elsewhere.write("victim", victimBytes);
    if (c.oldList) board.write("d/FILES/files.bbs", crlf({"X.ZIP        Mine"}));
    fs::create_directories(board.path("d/FILES"));
    fs::create_symlink(elsewhere.path("victim"), board.path("d/FILES/filesa.bbs"));
    board.write("ul.log", crlf({line}));

    const RunResult run = runProgram(board);

    EXPECT_EQ(elsewhere.read("victim"), victimBytes);
    EXPECT_FALSE(fs::is_symlink(board.path("d/FILES/filesa.bbs")));
    EXPECT_FALSE(fs::is_symlink(board.path("d/FILES/files.bbs")));
    if (c.oldList) {
      EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged}));
    } else {
      EXPECT_FALSE(board.exists("d/FILES/files.bbs"));
    }
    EXPECT_TRUE(hasLine(run.errors, board.path("d/FILES/filesa.bbs").string() +
                                        ": a symbolic link where this program keeps its own "
                                        "file: removed"))
        << run.errors;
  }
}

// A link at one of the logs the program keeps beside the upload log.  At
// the temporary log, to a file that begins as the backup does, the
// recovery would take it for a rotation cut short, write the upload log's
// lines into it and make the link the upload log; at the set-aside log it
// would carry the backup's lines into it; at the backup it would carry the
// file's lines into the upload log.  The board ends as a board without the
// link does.
TEST(ProgramLinks, ALinkAtALogOfTheProgramsIsNeitherWrittenNorTaken) {
  const std::string old = "*Old UL D:\\FILES\\O.ZIP (1b), Dec-20-26 09:00:00";
  const struct {
    const char* name;
    const char* what;
    std::string target;
  } cases[] = {
      {"tgs.log", "a file shaped like a finished log", crlf({old})},
      {"tgs.log", "a file of its own", victimBytes},
      {"tgs.new", "a file of its own", victimBytes},
      {"tgs.old", "a file of its own", victimBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " to " + c.what);
    const auto setUp = [&](const Board& board) {
      if (std::string(c.name) != "tgs.old") board.write("tgs.old", crlf({old}));
      board.write("ul.log", crlf({line}));
      board.write("d/FILES/files.bbs", crlf({"X.ZIP        Mine"}));
    };
    Board plain;
    setUp(plain);
    runProgram(plain);
    Board board;
    Board elsewhere;
    elsewhere.write("victim", c.target);
    setUp(board);
    fs::create_symlink(elsewhere.path("victim"), board.path(c.name));

    const RunResult run = runProgram(board);

    EXPECT_EQ(elsewhere.read("victim"), c.target);
    EXPECT_FALSE(fs::is_symlink(board.path("ul.log")));
    EXPECT_EQ(board.files(), plain.files());
    for (const std::string& name : plain.files()) EXPECT_EQ(board.read(name), plain.read(name));
    EXPECT_TRUE(hasLine(run.errors, board.path(c.name).string() + ": a symbolic link"))
        << run.errors;
  }
}

// Rotated through its link, the log it leads to would keep its lines
// unmarked for the next run to tag again.
TEST(ProgramLinks, AnUploadLogThatIsALinkIsRefusedBeforeAnythingIsTouched) {
  Board board;
  Board elsewhere;
  elsewhere.write("shared.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({"X.ZIP        Mine"}));
  fs::create_symlink(elsewhere.path("shared.log"), board.path("ul.log"));
  const std::vector<std::string> before = board.files();

  const RunResult run = runProgram(board);

  EXPECT_EQ(elsewhere.read("shared.log"), crlf({line}));
  EXPECT_TRUE(fs::is_symlink(board.path("ul.log")));
  EXPECT_EQ(board.files(), before);
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({"X.ZIP        Mine"}));
  EXPECT_NE(run.output.find("Path/File access error"), std::string::npos) << run.output;
  EXPECT_TRUE(
      hasLine(run.errors, board.path("ul.log").string() + ": the upload log is a symbolic link"))
      << run.errors;
}

struct Rights {
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool operator==(const Rights&) const = default;
};

Rights rightsOf(const fs::path& path) {
  struct stat file {};
  EXPECT_EQ(::stat(path.c_str(), &file), 0) << path;
  return {file.st_mode & 07777, file.st_uid, file.st_gid};
}

void give(const fs::path& path, const Rights& rights) {
  ASSERT_EQ(::chown(path.c_str(), rights.owner, rights.group), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), rights.mode), 0) << path;
}

constexpr uid_t boardUser = 65534;
constexpr gid_t boardGroup = 65534;
constexpr uid_t otherUser = 4321;

// Modes no umask gives a new file, so only a kept mode can match.
TEST(ProgramLinks, TheNewListAndTheNewLogKeepTheRightsOfWhatTheyReplace) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  Board board;
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({"X.ZIP        Mine"}));
  const Rights list{0640, otherUser, boardGroup};
  const Rights log{0660, boardUser, boardGroup};
  give(board.path("d/FILES/files.bbs"), list);
  give(board.path("ul.log"), log);

  const RunResult run = runProgram(board);

  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged}));
  EXPECT_EQ(rightsOf(board.path("d/FILES/files.bbs")), list);
  EXPECT_EQ(rightsOf(board.path("ul.log")), log);
  EXPECT_EQ(run.errors, "");
}

// The run as the board's own user, which may not give a file away: the
// group and mode are kept, the owner cannot be, and the run says so.  The
// child drops root before it starts the program.
TEST(ProgramLinks, ARunThatCannotKeepTheOwnerKeepsTheRestAndSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
  Board board;
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({"X.ZIP        Mine"}));
  for (const auto& entry : fs::recursive_directory_iterator(board.root())) {
    ASSERT_EQ(::chown(entry.path().c_str(), boardUser, boardGroup), 0);
  }
  ASSERT_EQ(::chown(board.root().c_str(), boardUser, boardGroup), 0);
  give(board.path("d/FILES/files.bbs"), {0664, otherUser, boardGroup});

  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  (void)programForAnyUser();
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(errors[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(boardGroup) != 0 || ::setuid(boardUser) != 0) {
      ::_exit(99);
    }
    const RunResult run = runProgram(board);
    const ssize_t written = ::write(errors[1], run.errors.data(), run.errors.size());
    ::_exit(written == static_cast<ssize_t>(run.errors.size()) ? run.exitStatus : 98);
  }
  ::close(errors[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  ::close(errors[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged}));
  EXPECT_EQ(rightsOf(board.path("d/FILES/files.bbs")), (Rights{0664, boardUser, boardGroup}));
  // Nor can the run hold other writers off a list that is not its user's
  // while it replaces it.
  const std::string list = "tagsmith: " + board.path("d/FILES/files.bbs").string() + ": ";
  EXPECT_EQ(said, list +
                      "only its owner can hold other writers off before it is deleted; what "
                      "another process writes to it after may be lost\n" +
                      list +
                      "the owner (uid 4321) could not be kept on the new file: Operation not "
                      "permitted\n");
}

}  // namespace
}  // namespace tagsmith::testing
