// Runs over logs and file lists as the board and other tools really write
// them, where the old position rules lost text or gave wrong results.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

// Runs the whole program over small boards and compares the files it leaves byte for byte. Each
// case writes an upload log and a file list to a fresh Board, calls runProgram and reads the
// results back; D:\FILES in a log line is d/FILES on the board. lf ends every line, the last too,
// with a bare line feed where crlf gives the DOS form, so a case can tell whether line ends
// survive.
std::string lf(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) joined += line + "\n";
  return joined;
}

TEST(ProgramMends, LfOnlyLogAndListKeepTheirLineEndsAndEveryUpload) {
  Board board;
  const std::vector<std::string> log = {"Ann Archer UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00",
                                        "Ben Okafor UL D:\\FILES\\B.ZIP (20b), Dec-21-26 11:00:00"};
  board.write("ul.log", lf(log));
  board.write("d/FILES/files.bbs", lf({"A.ZIP        First file", "B.ZIP        Second file"}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  // The name is filled up to 13 characters before the tag: A.ZIP has 5, so 8 blanks follow.
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            lf({"A.ZIP        [   0] Uploader: Ann Archer on Dec-21-26 First file",
                "B.ZIP        [   0] Uploader: Ben Okafor on Dec-21-26 Second file"}));
  EXPECT_EQ(board.read("ul.log"), lf({"*" + log[0], "*" + log[1]}));
}

TEST(ProgramMends, NoDescriptionTextIsDropped) {
  Board board;
  const std::string longText(300, 'x');
  board.write("ul.log", crlf({"PAUL SMITH UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00"}));
  // The long text starts after 12 characters (5 of name, 7 blanks), one earlier than in the second
  // entry, so a cut at 13 would lose its first x. The second description looks like a date and a
  // size but must be kept as text.
  board.write("d/FILES/files.bbs",
              crlf({"A.ZIP       " + longText, "A.ZIP        12/15/2010  1258 Bytes"}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  const std::string head = "A.ZIP        [   0] Uploader: PAUL SMITH on Dec-21-26 ";
  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({head + longText, head + "12/15/2010  1258 Bytes"}));
}

TEST(ProgramMends, AnUploadAlreadyTaggedIsNotTaggedAgain) {
  Board board;
  const std::string line = "Ann UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00";
  const std::string tagged = "A.ZIP        [   0] Uploader: Ann on Dec-21-26 First";
  board.write("ul.log", crlf({line}));
  board.write("d/FILES/files.bbs", crlf({tagged}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged}));
  // The upload counts as processed although the list needed no change, so its line still gets the
  // star.
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + line}));
}

TEST(ProgramMends, ACommaInTheNameDoesNotMoveTheDate) {
  Board board;
  // The first comma belongs to the name; the date follows the one after the size.
  board.write("ul.log", crlf({"Roe, Jane UL D:\\FILES\\A.ZIP (10b), Dec-21-26 10:00:00"}));
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  EXPECT_EQ(board.read("d/FILES/files.bbs"),
            crlf({"A.ZIP        [   0] Uploader: Roe, Jane on Dec-21-26 First"}));
}

TEST(ProgramMends, UnixPathsOfTheBoardsLinuxBuildReachTheirDirectory) {
  Board board;
  // No drive is mapped: Z: is the host's root, as for a board that runs
  // natively and logs host paths.
  const std::string directory = board.path("files").string() + "/";
  board.write("ul.log", lf({"Ann UL " + directory + "demo.tar.gz (10b), Dec-21-26 10:00:00"}));
  board.write("files/files.bbs", lf({"demo.tar.gz  A long-named archive"}));

  ASSERT_EQ(runProgram(board, Environment{}).exitStatus, 0);

  EXPECT_EQ(board.read("files/files.bbs"),
            lf({"demo.tar.gz  [   0] Uploader: Ann on Dec-21-26 A long-named archive"}));
}

TEST(ProgramMends, ARealFileListWrittenByTheBoardLosesNothing) {
  const std::string fixture = std::string(TAGSMITH_FIXTURES) + "/real/superhackerdocs-files.bbs";
  if (!std::filesystem::exists(fixture)) GTEST_SKIP() << "no fixture at " << fixture;
  Board board;
  std::filesystem::create_directories(board.path("d/DOCS"));
  std::filesystem::copy_file(fixture, board.path("d/DOCS/files.bbs"));
  std::filesystem::permissions(board.path("d/DOCS/files.bbs"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  const std::string before = board.read("d/DOCS/files.bbs");
  const std::string first = before.substr(0, before.find(' '));
  board.write("ul.log", crlf({"Ann UL D:\\DOCS\\" + first + " (1b), Dec-21-26 10:00:00"}));

  ASSERT_EQ(runProgram(board).exitStatus, 0);

  // Only the first entry changed, and its description is all there.
  const auto firstEnd = before.find('\n');
  // substr takes a count but firstEnd is a position, so this can run into later lines; the cut at
  // the first line feed below removes them. With text from 13 and the line feed at 40, it takes up
  // to 40 characters, of which 27 remain.
  const std::string description =
      before.substr(before.find_first_not_of(' ', first.size()), firstEnd);
  // The fixture's first name may have at most 13 characters, or the unsigned subtraction wraps; a
  // name of 9 gets 4 blanks.
  const std::string head =
      first + std::string(13 - first.size(), ' ') + "[   0] Uploader: Ann on Dec-21-26 ";
  EXPECT_EQ(board.read("d/DOCS/files.bbs"),
            head + description.substr(0, description.find('\n')) + before.substr(firstEnd));
}

}  // namespace
}  // namespace tagsmith::testing
