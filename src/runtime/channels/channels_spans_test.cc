// Lines passed across in spans: the copy must be the one a line-by-line
// copy makes, with the same reads and writes of the disk and the same
// digest of what it read, failing where a line-by-line copy fails.
#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "job/list/entry_start.h"
#include "runtime/channels/read_digest.h"
#include "testing/channels_fixture.h"
#include "testing/host_fs_wrapper.h"
#include "testing/real_lists.h"

namespace tagsmith {
namespace {

// The reads and writes of the disk, by offset and size.
class DiskCalls final : public HostFileSystemWrapper {
 public:
  using HostFileSystemWrapper::HostFileSystemWrapper;
  HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                                 std::size_t size) override {
    calls.emplace_back('r', offset, size);
    return HostFileSystemWrapper::readAt(file, offset, buffer, size);
  }
  HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                  std::size_t size) override {
    calls.emplace_back('w', offset, size);
    return HostFileSystemWrapper::writeAt(file, offset, data, size);
  }
  std::vector<std::tuple<char, std::int64_t, std::size_t>> calls;
};

const EntryStart fooZip("FOO.ZIP");

// Which call of the copy raised.
enum class Step { none, endTest, pass, read, write };

class ChannelSpansTest : public ChannelBlockTest {
 protected:
  // Copies in.txt to out.txt as the file-list copy does, the lines that
  // `stops` picks taken one by one; with `spans`, the rest in spans.  The
  // lines taken one by one go into `lines`, and what the digest said at
  // each of them, and at the end, into `summaries`.
  Step copy(Channels& on, bool spans, const LineStops& stops, std::vector<std::string>& lines,
            std::vector<ReadSummary>& summaries) {
    Step step = Step::none;
    try {
      step = Step::none;
      on.openForInput("in.txt", channel1);
      on.watchForChanges(channel1);
      on.openForOutput("out.txt", channel2);
      Text line;
      for (;;) {
        step = Step::endTest;
        if (on.atEndOfFile(channel1)) break;
        step = Step::pass;
        if (spans && !on.passLines(channel1, channel2, stops)) continue;
        summaries.push_back(*on.readSummary(channel1));
        step = Step::read;
        bool whole = on.readLinePart(channel1, line);
        on.setLineEnd(channel2, on.lineEndOf(channel1));
        lines.emplace_back(line.bytes());
        while (!whole) {
          step = Step::write;
          on.writeText(channel2, line);
          step = Step::read;
          whole = on.readLinePart(channel1, line);
          lines.back() += line.bytes();
        }
        step = Step::write;
        on.writeLine(channel2, line);
      }
      summaries.push_back(*on.readSummary(channel1));
      step = Step::write;
      on.closeChannel(channel2);
      on.closeChannel(channel1);
    } catch (const RunError&) {
      on.closeAllChannels();
      return step;
    }
    return Step::none;
  }

  struct Outcome {
    std::string bytes;
    std::vector<std::tuple<char, std::int64_t, std::size_t>> calls;
    Step failedAt;
    std::vector<std::string> lines;
    std::vector<ReadSummary> summaries;
  };
  Outcome copied(bool spans, const LineStops& stops = fooZip.stops()) {
    DiskCalls disk(fs);
    Channels on(disk, drives, notices, block);
    std::vector<std::string> lines;
    std::vector<ReadSummary> summaries;
    const Step failedAt = copy(on, spans, stops, lines, summaries);
    return {bytesOf("/c/bbs/out.txt"), disk.calls, failedAt, std::move(lines),
            std::move(summaries)};
  }

  // Copies `list` line by line and in spans: the same bytes through the
  // same disk calls, every line `stops` picks handed to the caller one by
  // one in its turn, and each digest the one of the bytes read so far.
  void expectSameCopies(const std::string& list, const LineStops& stops) {
    fs.putFile("/c/bbs/in.txt", list);
    const Outcome lineByLine = copied(false, stops);
    const Outcome inSpans = copied(true, stops);
    EXPECT_EQ(lineByLine.failedAt, Step::none);
    EXPECT_EQ(inSpans.bytes, lineByLine.bytes) << list.substr(0, 40);
    EXPECT_EQ(inSpans.calls, lineByLine.calls) << list.substr(0, 40);
    auto handed = inSpans.lines.begin();
    for (const std::string& line : lineByLine.lines) {
      if (!stops.stop(line.data(), line.size())) continue;
      handed = std::find(handed, inSpans.lines.end(), line);
      ASSERT_NE(handed, inSpans.lines.end()) << list.substr(0, 40) << ": " << line;
      ++handed;
    }
    // Reading only goes on, so one digest of the list taken up to each
    // length in turn tells them all.
    ReadDigest upTo;
    for (const ReadSummary& summary : inSpans.summaries) {
      const auto length = static_cast<std::size_t>(summary.length);
      ASSERT_GE(length, static_cast<std::size_t>(upTo.length()));
      upTo.add(std::string_view(list).substr(static_cast<std::size_t>(upTo.length()),
                                             length - static_cast<std::size_t>(upTo.length())));
      EXPECT_EQ(summary.digest, upTo.value()) << list.substr(0, 40) << " " << summary.length;
    }
    ASSERT_FALSE(inSpans.summaries.empty());
    EXPECT_EQ(inSpans.summaries.back().length, static_cast<std::int64_t>(list.size()));
  }
};

INSTANTIATE_TEST_SUITE_P(Blocks, ChannelSpansTest, ::testing::Values(7, 64, 65536));

using namespace std::string_literals;

const std::string lists[] = {
    // CR LF, an entry, a longer name that only begins like it, lower case.
    "HEAD\r\nFOO.ZIP  the file\r\nFOO.ZIP2 other\r\nfoo.zip lower\r\nBAR.ZIP bar\r\n",
    // The first line's line end is every line's; LF alone and CR alone.
    "A\nB\r\nC\rD\n\nE",
    "A\rB\nC\r\nD\r",
    // NUL bytes dropped, an end-of-file mark ending the data.
    "A\0B\r\nC\r\n\0\r\nD\x1A"s + "rest\r\n",
    // Lines longer than a text may be, among short ones.
    "short\r\n" + std::string(40000, 'x') + "\r\nFOO.ZIP " + std::string(33000, 'y') +
        "\r\nend\r\n",
    // A CR at the end of every block of seven, its LF in the next.
    "ABCDEF\r\nGHIJK\r\nLMNOPQ\r\n",
    // Line ends other than the first line's after a run of lines, the
    // entry's first letter in lines and inside them, and the entry itself.
    "HEAD\r\nFAR.ZIP f\r\nfoo.zip lower too\r\nFOOBAR\r\nxx FOO.ZIP\r\nA\rB\r\nC\nD\r\n"s +
        "FOO.ZIP e\r\n",
    "A\nfoo\nB\rC\nFOO.ZIP\nD\r\nE\n",
    "A\rB\rC\nD\rE\r\nF\rfoo.zip\rG\r",
    "A\r\nB\r\nC\0D\r\nE\r\nF\r\n"s,
};

// Lists of the bytes that matter to a copy, at random: line ends of every
// kind, NULs, and the entry's letters in both cases.
std::vector<std::string> randomLists() {
  std::mt19937 random(24);
  const std::string bytes = "FOO.ZIPfoozipAB  \r\n\r\n\n\r\0"s;
  std::vector<std::string> out;
  for (int n = 0; n < 60; ++n) {
    std::string list;
    const std::size_t size = std::uniform_int_distribution<std::size_t>(1, 400)(random);
    // Mostly one kind of line: the runs the copy takes at once.
    const std::string usual = n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\n" : "\r";
    while (list.size() < size) {
      const int pick = std::uniform_int_distribution<int>(0, 9)(random);
      if (pick < 3) {
        list += usual;
      } else if (pick == 3) {
        list += bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
      } else if (pick == 4) {
        list += "FOO.ZIP";
      } else {
        list += "xyz"[pick % 3];
      }
    }
    out.push_back(list);
  }
  return out;
}

TEST_P(ChannelSpansTest, SpansCopyExactlyAsLineByLineWithTheSameDiskCalls) {
  std::vector<std::string> all(std::begin(lists), std::end(lists));
  for (std::string& list : randomLists()) all.push_back(std::move(list));
  // Another caller's rule, with lines that begin as it says going across
  // too.
  const auto longerThanTwo = [](std::string_view line) { return line.size() > 2; };
  const LineStops others{"xY", longerThanTwo};
  for (const LineStops& stops : {fooZip.stops(), others}) {
    for (const std::string& list : all) expectSameCopies(list, stops);
  }
}

TEST_P(ChannelSpansTest, RealListsCopyExactlyAsLineByLine) {
  const auto lists = realFileLists();
  if (lists.empty()) GTEST_SKIP() << "no fixtures at " << TAGSMITH_FIXTURES;
  for (const auto& [file, list] : lists) {
    SCOPED_TRACE(file);
    // The copy stops at the list's first entry, one in its middle, and its
    // last: the name that begins a line, up to its first blank.
    std::vector<std::string> names;
    for (std::size_t start = 0; start < list.size();) {
      const std::size_t end = std::min(list.find('\n', start), list.size());
      if (const char first = list[start]; first != ' ' && first != '\r' && first != '\n') {
        names.push_back(list.substr(start, list.find_first_of(" \t\r\n", start) - start));
      }
      start = end + 1;
    }
    ASSERT_FALSE(names.empty());
    for (const std::string& name : {names.front(), names[names.size() / 2], names.back()}) {
      expectSameCopies(list, EntryStart(name).stops());
    }
  }
}

TEST_P(ChannelSpansTest, ReadsAndWritesFailAtTheirOwnCallsNeverInASpan) {
  std::string list;
  for (int n = 0; n < 40; ++n) list += "ENTRY" + std::to_string(n) + ".ZIP  a description\r\n";
  fs.putFile("/c/bbs/in.txt", list);
  const auto calls = copied(false).calls;
  for (const FsOp op : {FsOp::readAt, FsOp::writeAt}) {
    const char kind = op == FsOp::readAt ? 'r' : 'w';
    const auto count = std::count_if(calls.begin(), calls.end(),
                                     [&](const auto& call) { return std::get<0>(call) == kind; });
    ASSERT_GT(count, 0);
    for (int nth = 1; nth <= count; ++nth) {
      fs.failCall(op, nth, EIO);
      const Step lineByLine = copied(false).failedAt;
      fs.failCall(op, nth, EIO);
      const Step inSpans = copied(true).failedAt;
      EXPECT_NE(inSpans, Step::pass) << fsOpName(op) << " " << nth;
      EXPECT_EQ(inSpans, lineByLine) << fsOpName(op) << " " << nth;
    }
  }
}

}  // namespace
}  // namespace tagsmith
