// Where the paths of the upload log may lead.  A ".." can climb inside a
// drive but never above its root, so a log line cannot reach a file outside
// the mapped drives.  Symbolic links the sysop made are followed, also when
// they lead off the drive: the board's file areas often live on other disks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

namespace fs = std::filesystem;

std::string upload(const std::string& path) {
  return "Eve UL " + path + " (10b), Dec-21-26 10:00:00";
}

std::string marked(const std::string& line) {
  std::string out = "*";
  out += line;
  return out;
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
      EXPECT_NE(run.output.find("\r\nBad file name in line 0 of module TAGSMITH"),
                std::string::npos)
          << run.output;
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

// A list that is itself a link is replaced like any list: the old one is
// deleted (the link, not what it points to) and the new one takes its
// name.  The board then reads the tagged list; the file the link led to
// keeps the old one.
TEST(ProgramPaths, AListThatIsALinkGivesWayToTheNewList) {
  Board board;
  Board elsewhere;
  elsewhere.write("lists/games.bbs", crlf({"X.ZIP        Mine"}));
  fs::create_directories(board.path("d/GAMES"));
  fs::create_symlink(elsewhere.path("lists/games.bbs"), board.path("d/GAMES/files.bbs"));
  board.write("ul.log", crlf({upload("D:\\GAMES\\X.ZIP")}));

  runProgram(board);

  EXPECT_FALSE(fs::is_symlink(board.path("d/GAMES/files.bbs")));
  EXPECT_EQ(board.read("d/GAMES/files.bbs"), crlf({tagged}));
  EXPECT_EQ(elsewhere.read("lists/games.bbs"), crlf({"X.ZIP        Mine"}));
}

}  // namespace
}  // namespace tagsmith::testing
