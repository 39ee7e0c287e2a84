#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Each case is read in whole blocks and again with reads of three bytes,
// so that runs of marks and line ends meet block edges at every place.
TEST_F(ChannelsTest, LinesAreCutAsTheOldRunTimeDidWithLoneLfAndMarksMended) {
  const std::string longX(511, 'x');
  const std::string marks(600, '\x1A');
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"A\r\nB", {"A", "B"}},
      {"\r\r\n", {"", ""}},
      {"A\rB", {"A", "B"}},
      {"A\r", {"A"}},
      // A lone LF ends a line: files of the board's Linux build.
      {"A\nB\r\n", {"A", "B"}},
      {"A\n\nB", {"A", "", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\n\rB\r\n", {"A", "", "B"}},
      {"\n", {""}},
      // End-of-file marks end the data only as the file's last bytes;
      // anywhere else they are text.
      {"A\x1A"
       "B\r\n",
       {"A\x1A"
        "B"}},
      {"\x1A"
       "A\r\n",
       {"\x1A"
        "A"}},
      {"A\r\n\x1A\r\n", {"A", "\x1A"}},
      {"A\x1A" + std::string(600, 'x') + "\r\n", {"A\x1A" + std::string(600, 'x')}},
      {"A\r\n\x1A", {"A"}},
      {"A\x1A\x1A\x1A", {"A"}},
      {"\x1A\x1A", {}},
      {"A\r\n" + marks, {"A"}},
      {"A\r\n" + marks + "B", {"A", marks + "B"}},
      {longX + "\x1A\x1A", {longX}},
      {longX + "\x1A\x1A" + "B", {longX + "\x1A\x1A" + "B"}},
      {"A\0B\r\n"s, {"AB"}},
      {"\0\0"s, {""}},
      {"", {}},
      // The LF of a CR LF pair is swallowed across a block boundary.
      {longX + "\r\nZ", {longX, "Z"}},
      {std::string(700, 'y') + "\r\n" + std::string(400, 'z'),
       {std::string(700, 'y'), std::string(400, 'z')}},
      {longX + "\0"s + "w\r\n", {longX + "w"}},
  };
  for (const std::size_t readLimit : {std::size_t{1} << 20, std::size_t{3}}) {
    fs.limitReads(readLimit);
    for (const auto& c : cases) {
      EXPECT_EQ(readLines(c.bytes), c.lines) << testing::PrintToString(c.bytes) << readLimit;
      channels.closeChannel(channel1);
    }
  }
}

// The line end is looked for sixteen bytes at a time: it must be found at
// every place in such a group, and control bytes below CR that end no line
// (a tab, a form feed) must stay in the line wherever they stand.  The next
// line is long enough that the group holding the line end is a whole one.
TEST_F(ChannelsTest, ALineEndIsFoundAtEveryOffsetAndOtherControlBytesStayInTheLine) {
  const std::string next = "Z" + std::string(20, 'z');
  for (const std::string& fill : {"Plain text"s, "a\t\x01\x0b\x0c\x0e\x1f\x7f\x80\xff"s}) {
    for (std::size_t length = 0; length < 40; ++length) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += fill[(i * 7 + length) % fill.size()];
      for (const std::string end : {"\r\n", "\n", "\r"}) {
        EXPECT_EQ(readLines(line + end + next), (Lines{line, next}))
            << testing::PrintToString(line + end);
        channels.closeChannel(channel1);
      }
    }
  }
}

TEST_F(ChannelsTest, ReadingPastTheLastLineRaises62AndKeepsTheVariable) {
  fs.putFile("/c/bbs/ul.log", "A\r\nB");
  channels.openForInput("UL.LOG", channel1);
  Text line;
  channels.readLine(channel1, line);
  channels.readLine(channel1, line);
  EXPECT_EQ(line, Text("B"));
  EXPECT_TRUE(channels.atEndOfFile(channel1));
  EXPECT_EQ(errorOf([&] { channels.readLine(channel1, line); }), ErrorNumber::inputPastEndOfFile);
  EXPECT_EQ(line, Text("B"));
  EXPECT_TRUE(channels.isOpen(channel1));
}

TEST_F(ChannelsTest, ALineMayHold32766BytesAndNoMore) {
  fs.putFile("/c/bbs/long.txt",
             std::string(32766, 'a') + "\r\n" + std::string(32767, 'b') + "\r\nnext\r\n");
  channels.openForInput("long.txt", channel1);
  Text line;
  channels.readLine(channel1, line);
  EXPECT_EQ(line.bytes().size(), 32766U);
  EXPECT_EQ(errorOf([&] { channels.readLine(channel1, line); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(line.bytes(), std::string(32766, 'a'));
  EXPECT_TRUE(channels.isOpen(channel1));
  // The bytes up to the one too many are gone; reading goes on behind them.
  channels.readLine(channel1, line);
  EXPECT_EQ(line, Text(""));
  channels.readLine(channel1, line);
  EXPECT_EQ(line, Text("next"));
}

// Parts of a long line put together with writeText and the line end give
// the line back whole, NUL bytes aside, whatever the block edges.
TEST_F(ChannelsTest, ALongLineIsReadInPartsOfTheLongestLineAndWrittenBackWhole) {
  std::string longLine(70000, 'p');
  longLine[32766] = 'q';
  longLine.insert(40000, 1, '\0');
  const std::string file = "a\r\n" + longLine + "\n" + std::string(32766, 'r') + "\r\nz";
  for (const std::size_t readLimit : {std::size_t{1} << 20, std::size_t{7}}) {
    fs.limitReads(readLimit);
    fs.putFile("/c/bbs/long.txt", file);
    channels.openForInput("long.txt", channel1);
    channels.openForOutput("copy.txt", channel2);
    std::vector<std::size_t> parts;
    Text part;
    while (!channels.atEndOfFile(channel1)) {
      const bool whole = channels.readLinePart(channel1, part);
      parts.push_back(part.bytes().size());
      if (whole) {
        channels.writeLine(channel2, part);
      } else {
        channels.writeText(channel2, part);
      }
    }
    channels.closeAllChannels();
    EXPECT_EQ(parts, (std::vector<std::size_t>{1, 32766, 32766, 4468, 32766, 1})) << readLimit;
    EXPECT_EQ(bytesOf("/c/bbs/copy.txt"), "a\r\n" + std::string(70000, 'p').replace(32766, 1, "q") +
                                              "\r\n" + std::string(32766, 'r') + "\r\nz\r\n");
  }
}

TEST_F(ChannelsTest, AnInputChannelRemembersTheLineEndOfItsFirstLine) {
  const struct {
    const char* bytes;
    LineEnd lineEnd;
  } cases[] = {
      {"A\r\nB\n", LineEnd::crLf}, {"A\nB\r\n", LineEnd::lf}, {"A\rB\r\n", LineEnd::cr},
      {"A", LineEnd::crLf},        {"A\r", LineEnd::cr},
  };
  for (const auto& c : cases) {
    readLines(c.bytes);
    EXPECT_EQ(channels.lineEndOf(channel1), c.lineEnd) << testing::PrintToString(c.bytes);
    channels.closeChannel(channel1);
  }
  channels.openForOutput("out.txt", channel2, LineEnd::lf);
  EXPECT_EQ(channels.lineEndOf(channel2), LineEnd::lf);
  EXPECT_EQ(errorOf([&] { (void)channels.lineEndOf(channel3); }), ErrorNumber::badFileNameOrNumber);
}

// Every ChannelBlockTest of the channel tests runs with each block size.
INSTANTIATE_TEST_SUITE_P(Blocks, ChannelBlockTest,
                         ::testing::Values(std::size_t{32}, Channels::defaultBlockSize),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return "block" + std::to_string(info.param);
                         });

TEST_P(ChannelBlockTest, InputIsReadInWholeBlocksAndTheEndTestReadsNothingExtra) {
  std::string bytes;
  while (bytes.size() < 2 * block + 10) bytes += "0123456789abcdefghi\r\n";
  const auto lines = readLines(bytes, blocked);
  EXPECT_EQ(lines.size(), bytes.size() / 21);
  // Three blocks and the empty read that finds the end.
  EXPECT_EQ(fs.calls(FsOp::readAt), 4);
}

TEST_F(ChannelsTest, AnExhaustedChannelNeverReadsAgainEvenWhenTheFileGrows) {
  for (const std::string start : {"A\r\n", "A\x1A"}) {
    fs.putFile("/c/bbs/grow.txt", start);
    channels.openForInput("grow.txt", channel1);
    Text line;
    channels.readLine(channel1, line);
    EXPECT_TRUE(channels.atEndOfFile(channel1));
    fs.putFile("/c/bbs/grow.txt", start + "more\r\n");
    EXPECT_TRUE(channels.atEndOfFile(channel1));
    EXPECT_EQ(errorOf([&] { channels.readLine(channel1, line); }), ErrorNumber::inputPastEndOfFile);
    channels.closeChannel(channel1);
  }
}

// What the file gained after its end was read, and nothing of what the
// channel delivered before, comes next; a run of marks that ended the file
// is no text once more follows it.
TEST_F(ChannelsTest, AGrowthTestReadsOnIntoWhatWasAppendedSinceTheEnd) {
  const struct {
    std::string start;
    std::string added;
    Lines after;
  } cases[] = {
      {"A\r\n", "", {}},
      {"A\r\n", "B\r\nC", {"B", "C"}},
      {"A", "\r\nB\r\n", {"", "B"}},
      {"A\r\n\x1A", "B\r\n", {"B"}},
      {std::string(600, 'x') + "\r\n", std::string(700, 'y'), {std::string(700, 'y')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + "+" + c.added);
    fs.putFile("/c/bbs/grow.txt", c.start);
    channels.openForInput("grow.txt", channel1);
    Text line;
    while (!channels.atEndOfFile(channel1)) channels.readLine(channel1, line);
    fs.putFile("/c/bbs/grow.txt", c.start + c.added);
    Lines after;
    while (channels.hasGrown(channel1)) {
      channels.readLine(channel1, line);
      after.emplace_back(line.bytes());
    }
    EXPECT_EQ(after, c.after);
    EXPECT_TRUE(channels.atEndOfFile(channel1));
    channels.closeChannel(channel1);
  }
  channels.openForOutput("out.txt", channel2);
  EXPECT_EQ(errorOf([&] { (void)channels.hasGrown(channel2); }), ErrorNumber::badFileMode);
  EXPECT_EQ(errorOf([&] { (void)channels.hasGrown(channel3); }), ErrorNumber::badFileNameOrNumber);
}

// A channel refusing rewrites reads on into what was appended, and stops
// with 70 where the file was emptied, or emptied and written anew, since
// the block it read last: reading on from there would take the middle of
// another line for a line.
TEST_F(ChannelsTest, ARefusingChannelStopsWhereItsFileWasWrittenAnew) {
  const std::string start = "ANN UL 1\r\nBEN UL 2\r\n";
  const struct {
    const char* what;
    std::string now;
    std::optional<ErrorNumber> raised;
    Lines after;
  } cases[] = {
      {"appended", start + "CY UL 3\r\n", std::nullopt, {"BEN UL 2", "CY UL 3"}},
      {"emptied and written anew",
       "NEW UL " + std::string(40, 'n') + "\r\n",
       ErrorNumber::permissionDenied,
       {}},
      {"emptied", "", ErrorNumber::permissionDenied, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Channels small{fs, drives, notices, 10};
    fs.putFile("/c/bbs/ul.log", start);
    small.openForInput("ul.log", channel1);
    small.refuseRewrites(channel1);
    Text line;
    small.readLine(channel1, line);
    ASSERT_EQ(line.bytes(), "ANN UL 1");
    fs.putFile("/c/bbs/ul.log", c.now);
    Lines after;
    EXPECT_EQ(errorOf([&] {
                while (!small.atEndOfFile(channel1)) {
                  small.readLine(channel1, line);
                  after.emplace_back(line.bytes());
                }
              }),
              c.raised);
    EXPECT_EQ(after, c.after);
  }
}

TEST_F(ChannelsTest, ReadFailuresAre70ForALockAnd75OtherwiseAndLeaveTheChannelOpen) {
  fs.putFile("/c/bbs/in.txt", "line\r\n");
  const struct {
    int errnoValue;
    std::optional<ErrorNumber> number;
  } cases[] = {{EAGAIN, ErrorNumber::permissionDenied}, {EIO, ErrorNumber::pathFileAccessError}};
  for (const auto& c : cases) {
    channels.openForInput("in.txt", channel1);
    fs.failCall(FsOp::readAt, 1, c.errnoValue);
    EXPECT_EQ(errorOf([&] { (void)channels.atEndOfFile(channel1); }), c.number);
    fs.failCall(FsOp::readAt, 1, c.errnoValue);
    Text line;
    EXPECT_EQ(errorOf([&] { channels.readLine(channel1, line); }), c.number);
    channels.readLine(channel1, line);
    EXPECT_EQ(line, Text("line"));
    channels.closeChannel(channel1);
  }
}

TEST_F(ChannelsTest, ReadingOnTheWrongChannelRaisesItsOwnNumber) {
  fs.putFile("/c/bbs/in.txt", "x\r\n");
  channels.openForInput("in.txt", channel1);
  channels.openForOutput("out.txt", channel2);
  channels.openForAppend("app.txt", channel3);
  Text line("kept");
  const struct {
    const char* what;
    std::function<void()> call;
    std::optional<ErrorNumber> number;
  } cases[] = {
      {"end test, free channel", [&] { (void)channels.atEndOfFile(ChannelNumber{4}); },
       ErrorNumber::badFileNameOrNumber},
      {"end test, output", [&] { (void)channels.atEndOfFile(channel2); }, ErrorNumber::badFileMode},
      {"end test, append", [&] { (void)channels.atEndOfFile(channel3); }, ErrorNumber::badFileMode},
      {"read, free channel", [&] { channels.readLine(ChannelNumber{4}, line); },
       ErrorNumber::badFileNameOrNumber},
      {"read, channel 0", [&] { channels.readLine(ChannelNumber{0}, line); },
       ErrorNumber::badFileNameOrNumber},
      {"read, channel 256", [&] { channels.readLine(ChannelNumber{256}, line); },
       ErrorNumber::badFileNameOrNumber},
      {"read, output", [&] { channels.readLine(channel2, line); }, ErrorNumber::inputPastEndOfFile},
      {"read, append", [&] { channels.readLine(channel3, line); }, ErrorNumber::inputPastEndOfFile},
      {"write, input", [&] { channels.writeLine(channel1, "x"); }, ErrorNumber::badFileMode},
      {"write, free channel", [&] { channels.writeLine(ChannelNumber{4}, "x"); },
       ErrorNumber::badFileNameOrNumber},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.number) << c.what;
  EXPECT_EQ(line, Text("kept"));
}

}  // namespace
}  // namespace tagsmith
