#include "job/pass/parse_upload_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

// Runs the statements as plain calls and counts them, so a test can tell
// at which step an error came out.
class CountingStatements final : public Statements {
 public:
  void statement(FunctionRef<void()> body, SourcePlace) override {
    ++count;
    body();
  }
  bool condition(FunctionRef<bool()> test, SourcePlace) override {
    ++count;
    return test();
  }
  int count = 0;
};

struct Parse {
  UploadRecord record;
  std::vector<std::string> echoed;
  std::optional<ErrorNumber> error;
  int failingStep = 0;
};

Parse parse(const std::string& line, UploadRecord record = {}) {
  Parse result{std::move(record), {}, std::nullopt, 0};
  CountingStatements statements;
  try {
    parseUploadLine(Text::fromBytes(line), result.record, statements,
                    [&](const Text& text) { result.echoed.emplace_back(text.bytes()); });
  } catch (const RunError& error) {
    result.error = error.number;
    result.failingStep = statements.count;
  }
  return result;
}

std::string str(const Text& text) {
  return std::string(text.bytes());
}

TEST(ParseUploadLineTest, WorkedExampleFieldsAndEcho) {
  const Parse p = parse(R"(Jane Roe UL D:\BBS\UPLOADS\NEWSDEMO.ZIP (512), 14 Mar 93 21:07)");
  ASSERT_FALSE(p.error);
  EXPECT_EQ(p.record.ulPos, 10);
  EXPECT_EQ(str(p.record.uploaderField), "Jane Roe UL");
  EXPECT_EQ(p.record.parenPos, 41);
  EXPECT_EQ(str(p.record.uploadPath), R"( D:\BBS\UPLOADS\NEWSDEMO.ZIP )");
  EXPECT_EQ(p.record.commaPos, 46);
  EXPECT_EQ(str(p.record.dateText), "14 Mar 93");
  const std::vector<std::string> echo = {"     Uploader: Jane Roe on 14 Mar 93",
                                         "     NEWSDEMO.ZIP", R"(     D:\BBS\UPLOADS\)", ""};
  EXPECT_EQ(p.echoed, echo);
}

struct GoodLine {
  const char* what;
  const char* line;
  const char* tagText;
  const char* fileName;
  const char* directory;
};

const GoodLine goodLines[] = {
    {"worked example", R"(Jane Roe UL D:\BBS\UPLOADS\NEWSDEMO.ZIP (512), 14 Mar 93 21:07)",
     "Uploader: Jane Roe on 14 Mar 93", "NEWSDEMO.ZIP", R"(D:\BBS\UPLOADS\)"},
    {"short name in a short directory", R"(Jane Roe UL C:\UP\AB.ZIP (512), 14 Mar 93)",
     "Uploader: Jane Roe on 14 Mar 93", "AB.ZIP", R"(C:\UP\)"},
    {"the board's own format",
     R"(JANE ROE UL D:\FILES\UPLOADS\NEWSDEMO.ZIP (51234b), Mar-14-93 21:07:00)",
     "Uploader: JANE ROE on Mar-14-93", "NEWSDEMO.ZIP", R"(D:\FILES\UPLOADS\)"},
    {"unix path", "Jane Roe UL /srv/bbs/files/demo.tar.gz (12b), Mar-14-93 21:07:00",
     "Uploader: Jane Roe on Mar-14-93", "demo.tar.gz", "/srv/bbs/files/"},
    {"capitals UL inside the name", R"(PAUL SMITH UL D:\UP\GAME.ZIP (100b), Mar-14-93 21:07:00)",
     "Uploader: PAUL SMITH on Mar-14-93", "GAME.ZIP", R"(D:\UP\)"},
    {"comma in the name", R"(Roe, Jane UL D:\UP\GAME.ZIP (100b), Mar-14-93 21:07:00)",
     "Uploader: Roe, Jane on Mar-14-93", "GAME.ZIP", R"(D:\UP\)"},
    {"dot in a directory", R"(Jane Roe UL C:\FILES.NEW\GAME.ZIP (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "GAME.ZIP", R"(C:\FILES.NEW\)"},
    {"one-character extension", R"(Jane Roe UL C:\FILES\README.1 (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "README.1", R"(C:\FILES\)"},
    {"two-character extension", R"(Jane Roe UL C:\FILES\DOC.TX (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "DOC.TX", R"(C:\FILES\)"},
    {"no extension", R"(Jane Roe UL D:\UP\README (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "README", R"(D:\UP\)"},
    {"root directory", R"(Jane Roe UL C:\AB.ZIP (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "AB.ZIP", R"(C:\)"},
    {"unix root directory", "Jane Roe UL /a.zip (1b), Mar-14-93 21:07:00",
     "Uploader: Jane Roe on Mar-14-93", "a.zip", "/"},
    {"one-character name", R"(Jane Roe UL D:\UP\A.ZIP (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "A.ZIP", R"(D:\UP\)"},
    {"name longer than eight", R"(Jane Roe UL D:\UP\LONGFILENAME.ZIP (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "LONGFILENAME.ZIP", R"(D:\UP\)"},
    {"mixed separators", R"(Jane Roe UL D:\bbs/up\x.zip (1b), Mar-14-93 21:07:00)",
     "Uploader: Jane Roe on Mar-14-93", "x.zip", R"(D:\bbs/up\)"},
    {"tabs as separators fall back to the first UL", "Jane Roe\tUL\tD:\\UP\\A.ZIP\t(1b), Mar-14-93",
     "Uploader: Jane Roe on Mar-14-93", "A.ZIP", R"(D:\UP\)"},
    {"UL at position 2 leaves the name empty", R"(XUL D:\UP\A.ZIP (1b), Mar-14-93)",
     "Uploader:  on Mar-14-93", "A.ZIP", R"(D:\UP\)"},
    {"date cut short by the line end", R"(Jane Roe UL D:\UP\A.ZIP (1b), Mar)",
     "Uploader: Jane Roe on Mar", "A.ZIP", R"(D:\UP\)"},
    {"no blank before ( costs the name its last character",
     R"(Jane Roe UL D:\UP\A.ZIP(1b), Mar-14-93)", "Uploader: Jane Roe on Mar-14-93", "A.ZI",
     R"(D:\UP\)"},
};

TEST(ParseUploadLineTest, WellFormedAndOddLines) {
  for (const GoodLine& c : goodLines) {
    SCOPED_TRACE(c.what);
    const Parse p = parse(c.line);
    ASSERT_FALSE(p.error) << numberValue(*p.error) << " at step " << p.failingStep;
    EXPECT_EQ(str(p.record.tagText), c.tagText);
    EXPECT_EQ(str(p.record.fileName), c.fileName);
    EXPECT_EQ(str(p.record.directory), c.directory);
    const std::vector<std::string> echo = {std::string("     ") + c.tagText,
                                           std::string("     ") + c.fileName,
                                           std::string("     ") + c.directory, ""};
    EXPECT_EQ(p.echoed, echo);
  }
}

struct BadLine {
  const char* what;
  const char* line;
  int failingStep;
  std::vector<std::string> echoedBefore;
};

// Steps: 4 cuts the upload path, 5 finds the date's comma, 7 builds the tag, 8 echoes it, 9 strips
// the path's separators, 11 takes the file name.
const std::vector<std::string> noEcho;
const std::vector<std::string> tagEcho = {"     Uploader: Jane Roe on Mar-14-93"};
const BadLine badLines[] = {
    {"empty line", "", 4, noEcho},
    {"blanks only", "          ", 4, noEcho},
    {"no (", R"(Jane Roe UL D:\UP\A.ZIP 1b, Mar-14-93)", 4, noEcho},
    {"( before UL", R"((1b) Jane Roe UL D:\UP\A.ZIP, Mar-14-93)", 4, noEcho},
    {"no comma: no date", R"(Jane Roe UL D:\UP\A.ZIP (1b) Mar-14-93)", 5, noEcho},
    {"a comma only before the (", R"(Roe, Jane UL D:\UP\A.ZIP (1b) Mar-14-93)", 5, noEcho},
    {"no UL but a (", R"(Jane Roe D:\UP\A.ZIP (1b), Mar-14-93)", 7, noEcho},
    {"UL at position 1", R"(UL D:\UP\A.ZIP (1b), Mar-14-93)", 7, noEcho},
    {"nothing between UL and (", "Jane Roe UL(1b), Mar-14-93", 9, tagEcho},
    {"a path of one character", "Jane Roe UL (1b), Mar-14-93", 9, tagEcho},
    {"no separator in the path", "Jane Roe UL A.ZIP (1b), Mar-14-93", 11, tagEcho},
    {"nothing after the last separator", R"(Jane Roe UL D:\UP\ (1b), Mar-14-93)", 11, tagEcho},
    {"separators only", "Jane Roe UL  (1b), Mar-14-93", 11, tagEcho},
};

TEST(ParseUploadLineTest, MalformedLinesRaiseFiveAtTheirStep) {
  for (const BadLine& c : badLines) {
    SCOPED_TRACE(c.what);
    const Parse p = parse(c.line);
    EXPECT_EQ(p.error, ErrorNumber::illegalFunctionCall);
    EXPECT_EQ(p.failingStep, c.failingStep);
    EXPECT_EQ(p.echoed, c.echoedBefore);
  }
}

TEST(ParseUploadLineTest, AFailedStepLeavesLaterFieldsFromThePreviousLine) {
  const Parse first = parse(R"(Jane Roe UL D:\BBS\UPLOADS\NEWSDEMO.ZIP (512), 14 Mar 93 21:07)");
  const Parse second = parse("John Doe UL A.ZIP (1b), Mar-15-93 10:00:00", first.record);
  ASSERT_TRUE(second.error);
  EXPECT_EQ(str(second.record.tagText), "Uploader: John Doe on Mar-15-93");
  EXPECT_EQ(str(second.record.filePath), "A.ZIP");
  EXPECT_EQ(str(second.record.fileName), "NEWSDEMO.ZIP");
  EXPECT_EQ(str(second.record.directory), R"(D:\BBS\UPLOADS\)");
}

}  // namespace
}  // namespace tagsmith
