// Which lines of a file list are the upload's entry: the whole name at the
// line's start, in any case, and nothing when the list has no entry.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.h"

namespace tagsmith::testing {
namespace {

using namespace std::string_literals;

std::string uploadOf(const std::string& fileName) {
  return "Ann UL D:\\FILES\\" + fileName + " (10b), Dec-21-26 10:00:00";
}

std::string tagged(const std::string& name, const std::string& description) {
  std::string line = name;
  line.resize(13, ' ');
  return line + "[   0] Uploader: Ann on Dec-21-26 " + description;
}

TEST(ProgramEntries, OnlyTheWholeNameInAnyCaseIsTheUploadsEntry) {
  const struct {
    const char* what;
    std::string upload;
    std::vector<std::string> list;
    std::vector<std::string> rewritten;
  } cases[] = {
      {"a longer name beginning with the upload's",
       "FOO.ZIP",
       {"FOO.ZIP2     Another file", "FOO.ZIP      This one", "FOO.ZIP.SIG  Its signature"},
       {"FOO.ZIP2     Another file", tagged("FOO.ZIP", "This one"), "FOO.ZIP.SIG  Its signature"}},
      {"a name without extension",
       "README",
       {"README.TXT   Notes", "README       Plain", "READMEFIRST  More"},
       {"README.TXT   Notes", tagged("README", "Plain"), "READMEFIRST  More"}},
      {"the list in lower case", "NEW.ZIP", {"new.zip      Fresh"}, {tagged("new.zip", "Fresh")}},
      {"the log in lower case", "new.zip", {"NEW.ZIP      Fresh"}, {tagged("NEW.ZIP", "Fresh")}},
      {"the name alone and the name before a tab",
       "A.ZIP",
       {"A.ZIP", "a.zip\tTabbed"},
       {tagged("A.ZIP", ""), tagged("a.zip", "\tTabbed")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const std::string upload = uploadOf(c.upload);
    board.write("ul.log", crlf({upload}));
    board.write("d/FILES/files.bbs", crlf(c.list));

    const RunResult run = runProgram(board);

    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf(c.rewritten));
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + upload}));
    EXPECT_EQ(run.errors, "");
  }
}

// Lists saved by a host editor end their lines with LF alone.  Over many
// blocks, with names that begin as the upload's does, the entry is found
// wherever it lies, and the list keeps its line ends; a CR inside a line
// is a line end of its own and is written as the list's.
TEST(ProgramEntries, AListOfLfLinesHasItsEntryTaggedWhereverItLies) {
  for (const int at : {0, 1500, 2999}) {
    SCOPED_TRACE(at);
    std::string list;
    std::string rewritten;
    for (int n = 0; n < 3000; ++n) {
      const std::string name = "FOO" + std::to_string(10000 + n) + ".ZIP";
      const std::string line = n == at ? "FOO.ZIP      The upload" : name + " A file of the board";
      list += line + "\n";
      rewritten += (n == at ? tagged("FOO.ZIP", "The upload") : line) + "\n";
      if (n == 2000) {
        list += "  one\rtwo\n";
        rewritten += "  one\ntwo\n";
      }
    }
    Board board;
    const std::string upload = uploadOf("FOO.ZIP");
    board.write("ul.log", crlf({upload}));
    board.write("d/FILES/files.bbs", list);

    const RunResult run = runProgram(board);

    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(board.read("d/FILES/files.bbs"), rewritten);
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + upload}));
  }
}

// A pass cut short before the logs were rotated leaves both uploads
// unmarked in the log and both tags in the list; the next run does the
// pass again.
TEST(ProgramEntries, AFileUploadedTwiceIsTaggedOnceForEachUploadWhenThePassIsDoneAgain) {
  const std::string log =
      crlf({uploadOf("A.ZIP"), "Ben UL D:\\FILES\\A.ZIP (12b), Dec-22-26 09:00:00"});
  Board board;
  board.write("ul.log", log);
  board.write("d/FILES/files.bbs", crlf({"A.ZIP        First", "B.ZIP        Second"}));
  const std::vector<std::string> tagged = {
      "A.ZIP        [   0] Uploader: Ben on Dec-22-26 Uploader: Ann on Dec-21-26 First",
      "B.ZIP        Second"};

  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    board.write("ul.log", log);
    ASSERT_EQ(runProgram(board).exitStatus, 0);
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf(tagged));
  }
}

// The list is the board's own, with its mixed line ends, a last line
// without one and a NUL byte: a copy would change all three.
TEST(ProgramEntries, AListWithoutTheUploadsEntryStaysAsItWasAndTheRunSaysSo) {
  const std::string list = "B.ZIP        Other\r\nC.ZIP  x\n\nD.ZIP  a\0b\rE.ZIP  last"s;
  const std::string upload = uploadOf("A.ZIP");
  Board withEntry;
  withEntry.write("ul.log", crlf({upload}));
  withEntry.write("d/FILES/files.bbs", crlf({"A.ZIP        First"}));
  Board without;
  without.write("ul.log", crlf({upload}));
  without.write("d/FILES/files.bbs", list);

  const RunResult tagging = runProgram(withEntry);
  const RunResult run = runProgram(without);

  ASSERT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(without.read("d/FILES/files.bbs"), list);
  EXPECT_EQ(without.read("ul.log"), crlf({"*" + upload}));
  EXPECT_EQ(without.files(), (std::vector<std::string>{"d/FILES/files.bbs", "tgs.old", "ul.log"}));
  EXPECT_EQ(run.output, tagging.output);
  const std::string listPath = without.path("d/FILES/files.bbs").string();
  EXPECT_EQ(run.errors, "tagsmith: " + listPath + ": no entry for A.ZIP\n");
}

}  // namespace
}  // namespace tagsmith::testing
