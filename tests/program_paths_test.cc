// Where the paths of the upload log may lead.  A ".." can climb inside a
// drive but never above its root, so a log line cannot reach a file outside
// the mapped drives.  Symbolic links the sysop made are followed, also when
// they lead off the drive: the board's file areas often live on other disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_runner.h"
#include "testing/fatal_report.h"
#include "upload_lines.h"

namespace tagsmith::testing {
namespace {

namespace fs = std::filesystem;

std::string upload(const std::string& path) {
  return uploadLine("Eve", path);
}

const std::string tagged = "X.ZIP        [   0] Uploader: Eve on Dec-21-26 Mine";

TEST(ProgramPaths, ADotDotClimbsInsideADriveButNeverAboveItsRoot) {
  const struct {
    const char* path;
    bool reachesDriveList;  // else: 64 "Bad file name", nothing touched
  } cases[] = {
      {"D:\\FILES\\..\\GAMES\\X.ZIP", true},
      {"D:/FILES/../GAMES/X.ZIP", true},
      {"D:\\..\\X.ZIP", false},
      {"D:\\FILES\\..\\..\\X.ZIP", false},
      {"D:\\GAMES\\..\\..\\..\\..\\X.ZIP", false},
      {"D:/../X.ZIP", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Board board;
    board.write("ul.log", crlf({upload(c.path)}));
    board.write("d/GAMES/files.bbs", crlf({"X.ZIP        Mine"}));
    // Right above drive D:'s root, where a climb out of it would land.
    board.write("files.bbs", crlf({"X.ZIP        Mine"}));

    const RunResult run = runProgram(board);

    EXPECT_EQ(board.read("files.bbs"), crlf({"X.ZIP        Mine"}));
    if (c.reachesDriveList) {
      EXPECT_EQ(board.read("d/GAMES/files.bbs"), crlf({tagged}));
      EXPECT_EQ(board.read("ul.log"), crlf({marked(upload(c.path))}));
    } else {
      EXPECT_TRUE(hasFatalReport(run.output, "Bad file name")) << run.output;
      EXPECT_EQ(board.read("d/GAMES/files.bbs"), crlf({"X.ZIP        Mine"}));
      EXPECT_EQ(board.read("ul.log"), crlf({upload(c.path)}));
      EXPECT_FALSE(board.exists("filesa.bbs"));
    }
  }
}

TEST(ProgramPaths, ADirectoryLinkedOffTheDriveIsFollowed) {
  Board board;
  Board elsewhere;
  elsewhere.write("area/files.bbs", crlf({"X.ZIP        Mine"}));
  fs::create_directories(board.path("d"));
  fs::create_directory_symlink(elsewhere.path("area"), board.path("d/LINKED"));
  board.write("ul.log", crlf({upload("D:\\LINKED\\X.ZIP")}));

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(elsewhere.read("area/files.bbs"), crlf({tagged}));
  EXPECT_FALSE(elsewhere.exists("area/filesa.bbs"));
  EXPECT_TRUE(fs::is_symlink(board.path("d/LINKED")));
}

// A list that is a link is a list the board shares between areas: the
// list it leads to is the one replaced, by a new list made beside it, and
// the link stays, so every area sharing it sees the tag.  Relative links
// and links to links are followed to the end; no new list is left in the
// area itself.
TEST(ProgramPaths, AListThatIsALinkIsReplacedWhereItLeadsAndTheLinkStays) {
  const struct {
    const char* what;
    bool relative;
    bool chained;
  } cases[] = {{"an absolute link", false, false},
               {"a relative link", true, false},
               {"a link to a link", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    Board elsewhere;
    elsewhere.write("lists/games.bbs", crlf({"X.ZIP        Mine"}));
    fs::create_directories(board.path("d/GAMES"));
    fs::path target = elsewhere.path("lists/games.bbs");
    if (c.chained) {
      fs::create_symlink(target, elsewhere.path("shared.bbs"));
      target = elsewhere.path("shared.bbs");
    }
    if (c.relative) target = fs::relative(target, board.path("d/GAMES"));
    fs::create_symlink(target, board.path("d/GAMES/files.bbs"));
    const std::string line = upload("D:\\GAMES\\X.ZIP");
    board.write("ul.log", crlf({line}));

    const RunResult run = runProgram(board);

    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(board.path("d/GAMES/files.bbs")));
    EXPECT_EQ(fs::read_symlink(board.path("d/GAMES/files.bbs")), target);
    EXPECT_EQ(elsewhere.read("lists/games.bbs"), crlf({tagged}));
    EXPECT_FALSE(elsewhere.exists("lists/filesa.bbs"));
    EXPECT_EQ(fs::is_symlink(elsewhere.path("shared.bbs")), c.chained);
    EXPECT_FALSE(fs::exists(board.path("d/GAMES/filesa.bbs")));
    EXPECT_EQ(board.read("ul.log"), crlf({marked(line)}));
  }
}

// What the sysop is told of a list that is a link names the file the run
// worked on, where the link leads: the event line, the notice of a list
// without the upload's entry, and that of the other names the file had.
TEST(ProgramPaths, AListThatIsALinkIsNamedWhereItLeads) {
  const struct {
    const char* what;
    const char* list;
    const char* eventBefore;  // the event line is these around the list's path
    const char* eventAfter;
    const char* notice;
  } cases[] = {
      {"tagged", "X.ZIP        Mine", "tagged X.ZIP in ", ": Uploader: Eve on Dec-21-26\n",
       ": it had 2 names (hard links); it is replaced under this one alone, so they now differ; "
       "areas that share a list should share it by a symbolic link, which is followed\n"},
      {"without an entry", "Y.ZIP        Other", "no entry for X.ZIP in ", "\n",
       ": no entry for X.ZIP\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    Board elsewhere;
    elsewhere.write("lists/games.bbs", crlf({c.list}));
    fs::create_hard_link(elsewhere.path("lists/games.bbs"), elsewhere.path("lists/copy.bbs"));
    fs::create_directories(board.path("d/GAMES"));
    fs::create_symlink(elsewhere.path("lists/games.bbs"), board.path("d/GAMES/files.bbs"));
    board.write("ul.log", crlf({upload("D:\\GAMES\\X.ZIP")}));

    const RunResult run = runWith(board, {"--batch"});

    const std::string list = fs::canonical(elsewhere.path("lists/games.bbs")).string();
    EXPECT_NE(run.output.find(c.eventBefore + list + c.eventAfter), std::string::npos)
        << run.output;
    EXPECT_EQ(run.errors, "tagsmith: " + list + c.notice);
  }
}

}  // namespace
}  // namespace tagsmith::testing
