// Which board and which file a run takes.  The working directory is the
// board whatever its name; a DOS name stands for one host file, found by
// its given spelling first, then by its upper- and lower-case spellings,
// then, where none is there and the file must exist, by a unique
// case-blind match or a unique short form; where several host names
// answer, the run refuses and names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"
#include "testing/fatal_report.h"
#include "upload_lines.h"

namespace tagsmith::testing {
namespace {

namespace fs = std::filesystem;

std::string tagged(const std::string& who) {
  return "X.ZIP        [   0] Uploader: " + who + " on Dec-21-26 Mine";
}

const std::string untagged = "X.ZIP        Mine";

// Two node directories whose names share their first eight characters have
// one short form; the run must take the one it was started in.
TEST(ProgramNames, TheWorkingDirectoryIsTheBoardEvenWhenASiblingSharesItsShortForm) {
  Board board;
  const std::string mainLog = crlf({uploadLine("Ann", "D:\\FILES\\X.ZIP")});
  const std::string testLog = crlf({uploadLine("Tom", "D:\\FILES\\X.ZIP")});
  board.write("node1board-main/ul.log", mainLog);
  board.write("node1board-test/ul.log", testLog);
  board.write("d/FILES/files.bbs", crlf({untagged}));

  const RunResult run = runProgram(board, RunOptions{{}, {}, "node1board-test"});

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged("Tom")}));
  EXPECT_EQ(board.read("node1board-test/ul.log"),
            crlf({marked(uploadLine("Tom", "D:\\FILES\\X.ZIP"))}));
  EXPECT_EQ(board.read("node1board-test/tgs.old"), testLog);
  EXPECT_EQ(board.read("node1board-main/ul.log"), mainLog);
  EXPECT_FALSE(board.exists("node1board-main/tgs.old"));
}

// The directory of a log line is found under the rules; `list` is the one
// host directory the line must reach.
TEST(ProgramNames, ALogLineReachesTheOneDirectoryItsNameStandsFor) {
  const struct {
    const char* what;
    std::string path;
    std::vector<std::string> directories;
    std::string list;
  } cases[] = {
      {"a full-length name is never shortened",
       "D:\\uploadsarea\\X.ZIP",
       {"d/UPLOADSA.REA", "d/uploadsarea"},
       "d/uploadsarea"},
      {"the given spelling wins over other cases",
       "D:\\Files\\X.ZIP",
       {"d/FILES", "d/Files", "d/files"},
       "d/Files"},
      {"a unique case-blind match", "D:\\FILES\\X.ZIP", {"d/Files"}, "d/Files"},
      {"a unique short form", "D:\\UPLOADSA.REA\\X.ZIP", {"d/uploadsarea"}, "d/uploadsarea"},
      {"the short form of a name with blanks",
       "D:\\UPLOADSL.ONG\\X.ZIP",
       {"d/Uploads Long Name"},
       "d/Uploads Long Name"},
      {"a numeric tail",
       "D:\\UPLOAD~1\\X.ZIP",
       {"d/Uploads Long Name", "d/Games"},
       "d/Uploads Long Name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.write("ul.log", crlf({uploadLine("Ann", c.path)}));
    for (const std::string& directory : c.directories) {
      board.write(directory + "/files.bbs", crlf({untagged}));
    }

    const RunResult run = runProgram(board);

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    for (const std::string& directory : c.directories) {
      EXPECT_EQ(board.read(directory + "/files.bbs"),
                crlf({directory == c.list ? tagged("Ann") : untagged}))
          << directory;
    }
    EXPECT_EQ(board.read("ul.log"), crlf({marked(uploadLine("Ann", c.path))}));
  }
}

// Where several host names answer and none is the given spelling, nothing
// is guessed: the run stops before it touches a list and names them all.
TEST(ProgramNames, AnAmbiguousNameIsRefusedAndItsCandidatesNamed) {
  const struct {
    const char* what;
    std::string path;
    std::vector<std::string> directories;
  } cases[] = {
      {"two case-blind matches", "D:\\Files\\X.ZIP", {"d/FILES", "d/files"}},
      {"two short forms", "D:\\UPLOADSA.REA\\X.ZIP", {"d/uploadsarea", "d/UploadsAreas"}},
      {"a numeric tail two names can stand for",
       "D:\\UPLOAD~1\\X.ZIP",
       {"d/Uploads Long Name", "d/Uploads Other"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const std::string log = crlf({uploadLine("Ann", c.path)});
    board.write("ul.log", log);
    for (const std::string& directory : c.directories) {
      board.write(directory + "/files.bbs", crlf({untagged}));
    }

    const RunResult run = runProgram(board);

    EXPECT_TRUE(hasFatalReport(run.output, "Path/File access error")) << run.output;
    EXPECT_EQ(board.read("ul.log"), log);
    for (const std::string& directory : c.directories) {
      EXPECT_EQ(board.read(directory + "/files.bbs"), crlf({untagged})) << directory;
      EXPECT_FALSE(board.exists(directory + "/filesa.bbs")) << directory;
      EXPECT_NE(run.errors.find(board.path(directory).string()), std::string::npos) << run.errors;
    }
    EXPECT_NE(run.errors.find("ambiguous"), std::string::npos) << run.errors;
  }
}

// "files.bbs" is the list's own spelling: the list of that spelling is read
// and replaced, and a "FILES.BBS" beside it is left as it is.
TEST(ProgramNames, AListBesideANamesakeInOtherCaseIsTheOneReplaced) {
  Board board;
  board.write("ul.log", crlf({uploadLine("Ann", "D:\\FILES\\X.ZIP")}));
  board.write("d/FILES/files.bbs", crlf({untagged}));
  board.write("d/FILES/FILES.BBS", crlf({"Y.ZIP        Other list"}));

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({tagged("Ann")}));
  EXPECT_EQ(board.read("d/FILES/FILES.BBS"), crlf({"Y.ZIP        Other list"}));
  EXPECT_EQ(board.files(), (std::vector<std::string>{"d/FILES/FILES.BBS", "d/FILES/files.bbs",
                                                     "tgs.old", "ul.log"}));
}

// A file the run makes is looked for under the three spellings of its
// name only: a namesake in mixed case, which a person made, is neither
// written through nor taken for a new list an earlier run left, and stays
// as it is.  A list in mixed case, which must exist, is found by reading
// its directory and replaced under its own spelling.
TEST(ProgramNames, ANameTheRunMakesLeavesAMixedCaseNamesakeAlone) {
  const struct {
    const char* what;
    std::string list;
  } cases[] = {{"a list in lower case", "files.bbs"}, {"a list in mixed case", "Files.Bbs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const std::string line = uploadLine("Ann", "D:\\FILES\\X.ZIP");
    board.write("ul.log", crlf({line}));
    board.write("d/FILES/" + c.list, crlf({untagged}));
    board.write("d/FILES/FilesA.Bbs", crlf({"kept by the sysop"}));
    board.write("Tgs.Log", crlf({"kept too"}));

    const RunResult run = runProgram(board);

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    EXPECT_EQ(board.read("d/FILES/" + c.list), crlf({tagged("Ann")}));
    EXPECT_EQ(board.read("d/FILES/FilesA.Bbs"), crlf({"kept by the sysop"}));
    EXPECT_EQ(board.read("Tgs.Log"), crlf({"kept too"}));
    EXPECT_EQ(board.read("ul.log"), crlf({marked(line)}));
    std::vector<std::string> files{"Tgs.Log", "d/FILES/" + c.list, "d/FILES/FilesA.Bbs", "tgs.old",
                                   "ul.log"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(board.files(), files);
  }
}

// Where none of the list's three spellings is there, its directory is read,
// and two namesakes in mixed case are as ambiguous as ever.
TEST(ProgramNames, AListFoundOnlyByReadingItsDirectoryIsStillRefusedWhenAmbiguous) {
  Board board;
  const std::string log = crlf({uploadLine("Ann", "D:\\FILES\\X.ZIP")});
  board.write("ul.log", log);
  board.write("d/FILES/Files.Bbs", crlf({untagged}));
  board.write("d/FILES/FiLeS.bBs", crlf({untagged}));

  const RunResult run = runProgram(board);

  EXPECT_TRUE(hasFatalReport(run.output, "Path/File access error")) << run.output;
  EXPECT_NE(run.errors.find("ambiguous"), std::string::npos) << run.errors;
  for (const char* list : {"d/FILES/Files.Bbs", "d/FILES/FiLeS.bBs"}) {
    EXPECT_EQ(board.read(list), crlf({untagged})) << list;
    EXPECT_NE(run.errors.find(board.path(list).string()), std::string::npos) << run.errors;
  }
  EXPECT_FALSE(board.exists("d/FILES/filesa.bbs"));
  EXPECT_EQ(board.read("ul.log"), log);
}

// A replacement bears the host spelling of the file it replaces; a file
// with no namesake before it gets the lower-case name.
TEST(ProgramNames, ReplacedFilesKeepTheirHostSpelling) {
  Board board;
  const std::string line = uploadLine("Ann", "D:\\FILES\\X.ZIP");
  board.write("UL.LOG", crlf({line}));
  board.write("d/FILES/FILES.BBS", crlf({untagged}));

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(board.files(), (std::vector<std::string>{"UL.LOG", "d/FILES/FILES.BBS", "tgs.old"}));
  EXPECT_EQ(board.read("UL.LOG"), crlf({marked(line)}));
  EXPECT_EQ(board.read("d/FILES/FILES.BBS"), crlf({tagged("Ann")}));
}

}  // namespace
}  // namespace tagsmith::testing
