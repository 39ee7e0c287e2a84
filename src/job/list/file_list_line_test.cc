#include "job/list/file_list_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testing/real_lists.h"

namespace tagsmith {
namespace {

std::string str(const Text& text) {
  return std::string(text.bytes());
}

UploadRecord recordFor(const std::string& fileName, const std::string& tagText) {
  UploadRecord record;
  record.fileName = Text::fromBytes(fileName);
  record.tagText = Text::fromBytes(tagText);
  return record;
}

const UploadRecord janeRoe = recordFor("NEWSDEMO.ZIP", "Uploader: Jane Roe on 14 Mar 93");
const std::string janeHead = "NEWSDEMO.ZIP [   0] Uploader: Jane Roe on 14 Mar 93";

TEST(FileListLineTest, AnEntryBeginsWithTheWholeNameInAnyCase) {
  struct Case {
    const char* fileName;
    const char* line;
    bool names;
  };
  const Case cases[] = {
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIP [  12] News reader demo", true},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIP", true},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIP\tdemo", true},
      {"NEWSDEMO.ZIP", "newsdemo.zip [  12] News reader demo", true},
      {"newsdemo.zip", "NEWSDEMO.ZIP [  12] News reader demo", true},
      {"NewsDemo.Zip", "nEWSdEMO.zIP demo", true},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIPX other file", false},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIP2 other file", false},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIP[  12] demo", false},
      {"NEWSDEMO.ZIP", "MEWSDEMO.ZIP demo", false},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZIQ demo", false},
      {"README", "README.TXT Read me first", false},
      {"README", "README Read me first", true},
      {"NEWSDEMO.ZIP", "NEWSDEMO.ZI", false},
      {"NEWSDEMO.ZIP", " NEWSDEMO.ZIP indented", false},
      {"NEWSDEMO.ZIP", "", false},
      {"DOC.TX ", "DOC.TX  Two-letter extension", true},
      {"DOC.TX ", "DOC.TXT Three-letter extension", false},
      // Only a to z have a case: the byte 0x20 apart from "@" or from a
      // byte above 127 is another character.
      {"@.ZIP", "`.ZIP demo", false},
      {"\x81.ZIP", "\xa1.ZIP demo", false},
      {"[A].ZIP", "{a}.ZIP demo", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesFile(Text::fromBytes(c.line), Text::fromBytes(c.fileName)), c.names)
        << c.fileName << " / " << c.line;
  }
}

TEST(FileListLineTest, OnlyNameBlanksAndCounterAreReplaced) {
  struct Case {
    const char* what;
    std::string line;
    std::string tagged;
  };
  const std::string longDescription(1100, 'x');
  const Case cases[] = {
      {"worked example", "NEWSDEMO.ZIP [  12] News reader demo", janeHead + " News reader demo"},
      {"name alone", "NEWSDEMO.ZIP", janeHead + " "},
      {"board's fresh entry", "NEWSDEMO.ZIP News reader demo", janeHead + " News reader demo"},
      {"size after the name", "NEWSDEMO.ZIP   51234 News reader demo",
       janeHead + " 51234 News reader demo"},
      {"date after the name", "NEWSDEMO.ZIP  03/14/1993 21:07  51234 Bytes",
       janeHead + " 03/14/1993 21:07  51234 Bytes"},
      {"round counter", "NEWSDEMO.ZIP (  3) demo", janeHead + " demo"},
      {"angle counter", "NEWSDEMO.ZIP <0> demo", janeHead + " demo"},
      {"empty counter", "NEWSDEMO.ZIP [] demo", janeHead + " demo"},
      {"counter ends the line", "NEWSDEMO.ZIP [  12]", janeHead + " "},
      {"one blank after the counter", "NEWSDEMO.ZIP [  12]   indented", janeHead + "   indented"},
      {"bracket glued to text", "NEWSDEMO.ZIP [12]demo", janeHead + " [12]demo"},
      {"mismatched brackets", "NEWSDEMO.ZIP [  12) demo", janeHead + " [  12) demo"},
      {"letters in brackets", "NEWSDEMO.ZIP (c) 1993 Someone", janeHead + " (c) 1993 Someone"},
      {"name in its own spelling", "NewsDemo.zip [  12] demo",
       "NewsDemo.zip [   0] Uploader: Jane Roe on 14 Mar 93 demo"},
      {"a tab after the name stays", "NEWSDEMO.ZIP\tdemo", janeHead + " \tdemo"},
      {"long description kept whole", "NEWSDEMO.ZIP " + longDescription,
       janeHead + " " + longDescription},
      {"tagged before for another upload",
       "NEWSDEMO.ZIP [   0] Uploader: John Doe on 01 Jan 93 demo",
       janeHead + " Uploader: John Doe on 01 Jan 93 demo"},
      {"already tagged", janeHead + " News reader demo", janeHead + " News reader demo"},
      {"already tagged behind a later upload's tag",
       "NEWSDEMO.ZIP [   0] Uploader: John Doe on 01 Jan 93 Uploader: Jane Roe on 14 Mar 93 demo",
       "NEWSDEMO.ZIP [   0] Uploader: John Doe on 01 Jan 93 Uploader: Jane Roe on 14 Mar 93 demo"},
      {"already tagged third in the run",
       "NEWSDEMO.ZIP [   0] Uploader: A on 02 Jan 93 Uploader:  on 01 Jan 93 Uploader: Jane Roe "
       "on 14 Mar 93",
       "NEWSDEMO.ZIP [   0] Uploader: A on 02 Jan 93 Uploader:  on 01 Jan 93 Uploader: Jane Roe "
       "on 14 Mar 93"},
      {"the tag after description text is no tag of the run",
       "NEWSDEMO.ZIP [   0] Uploader: John Doe on 01 Jan 93 see Uploader: Jane Roe on 14 Mar 93",
       janeHead + " Uploader: John Doe on 01 Jan 93 see Uploader: Jane Roe on 14 Mar 93"},
      {"the tag's text with more behind it is another tag",
       "NEWSDEMO.ZIP Uploader: Jane Roe on 14 Mar 931 demo",
       janeHead + " Uploader: Jane Roe on 14 Mar 931 demo"},
      {"already tagged, counted since", "NEWSDEMO.ZIP [  7] Uploader: Jane Roe on 14 Mar 93 demo",
       "NEWSDEMO.ZIP [  7] Uploader: Jane Roe on 14 Mar 93 demo"},
      {"already tagged, nothing after the tag", janeHead, janeHead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(str(taggedLine(Text::fromBytes(c.line), janeRoe)), c.tagged);
  }
}

TEST(FileListLineTest, NameIsPaddedToThirteenColumnsAndAlwaysFollowedByABlank) {
  struct Case {
    const char* fileName;
    const char* head;
  };
  const Case cases[] = {
      {"A.ZIP", "A.ZIP        [   0] T"},
      {"DOC.TX ", "DOC.TX       [   0] T"},
      {"TWELVE_CHARS", "TWELVE_CHARS [   0] T"},
      {"THIRTEEN_CHRS", "THIRTEEN_CHRS [   0] T"},
      {"demo.tar.gz.sig", "demo.tar.gz.sig [   0] T"},
  };
  for (const Case& c : cases) {
    const UploadRecord record = recordFor(c.fileName, "T");
    const Text line = Text::fromBytes(std::string(c.fileName) + " demo");
    EXPECT_EQ(str(taggedLine(line, record)), std::string(c.head) + " demo") << c.fileName;
  }
}

TEST(FileListLineTest, ALongTagIsNoError) {
  const UploadRecord record =
      recordFor("A.ZIP", "Uploader: " + std::string(200, 'N') + " on Mar-14-93");
  const std::string tagged = str(taggedLine("A.ZIP demo", record));
  EXPECT_EQ(tagged, "A.ZIP        [   0] " + str(record.tagText) + " demo");
}

// What was cut off the front of a line for its rewrite may hold only the
// name, blanks and one counter with the blank after it.
bool onlyNameBlanksAndCounter(const std::string& removed, const std::string& name) {
  if (removed.compare(0, name.size(), name) != 0) return false;
  const std::size_t counterAt = removed.find_first_not_of(' ', name.size());
  const std::string rest = counterAt == std::string::npos ? "" : removed.substr(counterAt);
  static const std::regex counter(R"(^((\[[ 0-9]*\]|\([ 0-9]*\)|<[ 0-9]*>) ?)?$)");
  return std::regex_match(rest, counter);
}

// Empty when the entry survives its rewrite, else what went wrong.
std::string checkEntry(const std::string& line) {
  const std::string name = line.substr(0, line.find(' '));
  const UploadRecord record = recordFor(name, "Uploader: Jane Roe on Mar-14-93");
  const Text old = Text::fromBytes(line);
  if (!namesFile(old, record.fileName)) return "does not name its own file";
  const std::string tagged = str(taggedLine(old, record));
  const std::string head = name + std::string(name.size() < 13 ? 13 - name.size() : 1, ' ') +
                           "[   0] " + str(record.tagText) + " ";
  if (tagged.compare(0, head.size(), head) != 0) return "wrong head: " + tagged;
  const std::string kept = tagged.substr(head.size());
  if (kept.size() > line.size() ||
      line.compare(line.size() - kept.size(), kept.size(), kept) != 0) {
    return "description changed: " + tagged;
  }
  if (!onlyNameBlanksAndCounter(line.substr(0, line.size() - kept.size()), name)) {
    return "description lost bytes: " + tagged;
  }
  if (str(taggedLine(Text::fromBytes(tagged), record)) != tagged) return "tagged twice: " + tagged;
  return "";
}

TEST(FileListLineTest, RealFileListsLoseNoDescriptionByte) {
  const auto lists = realFileLists();
  if (lists.empty()) GTEST_SKIP() << "no fixtures at " << TAGSMITH_FIXTURES;
  for (const auto& [name, bytes] : lists) {
    SCOPED_TRACE(name);
    int entries = 0;
    int lineNumber = 0;
    for (std::size_t start = 0; start < bytes.size();) {
      std::size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(start, end - start);
      start = end + 1;
      ++lineNumber;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || static_cast<unsigned char>(line[0]) <= ' ') continue;
      ++entries;
      const std::string fault = checkEntry(line);
      if (!fault.empty()) {
        ADD_FAILURE() << "line " << lineNumber << ": " << fault;
        break;
      }
    }
    EXPECT_GT(entries, 0) << "no entry lines found";
  }
}

}  // namespace
}  // namespace tagsmith
