// The ends of the program: every end closes the channels and gives the
// terminal back; only a fatal report with both standard input and output on
// a terminal waits for a key, and that key must be a fresh one.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/trap/error_trap.h"
#include "testing/trap_fixture.h"

namespace tagsmith {
namespace {

// What a completed key wait adds to the screen. endProgram writes it in two parts, the prompt
// before the key and the last line break after it.
const char* const keyWaitText = "\r\nHit any key to return to system\r\n";

enum class End { fatalReport, endRun };

// Runs the chosen end inside runToEnd. Both calls are [[noreturn]] and leave by throwing
// ProgramEnded, so the first case cannot fall through into the second.
void end(TrapHost& host, End how) {
  host.runToEnd([&] {
    switch (how) {
      case End::fatalReport:
        host.trap.fatalReport(RunError{ErrorNumber::badFileNameOrNumber, {0x1234, 0x0021}, {}});
      case End::endRun:
        host.trap.endRun();
    }
  });
}

// The terminal flags and `how` set a case up; `written` and `waits` are what it must lead to.
struct EndCase {
  const char* name;
  bool keyboardIsTerminal;
  ConsoleOutput output;
  End how;
  std::string written;
  bool waits;
};

// ctest lists each case by its name rather than by its bytes.
void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class ErrorTrapEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ErrorTrapEnd, ClosesEveryChannelGivesTheTerminalBackAndWaitsOnlyWhenItShould) {
  const EndCase& c = GetParam();
  TrapHost host(c.keyboardIsTerminal, c.output);
  host.channels.openForOutput("out.txt", channel1);
  host.channels.writeLine(channel1, "pending");
  host.channels.openForAppend("log.txt", ChannelNumber{7});
  host.channels.writeLine(ChannelNumber{7}, "also pending");
  ASSERT_EQ(host.fs.fileBytes("/c/out.txt"), "");
  host.keys.typeAhead(2);

  end(host, c.how);

  EXPECT_EQ(host.written(), c.written);
  EXPECT_EQ(host.fs.fileBytes("/c/out.txt"), "pending\r\n");
  EXPECT_EQ(host.fs.fileBytes("/c/log.txt"), "also pending\r\n");
  EXPECT_EQ(host.fs.openHandles(), 0);
  EXPECT_EQ(host.keys.keysRead(), c.waits ? 1 : 0);
  EXPECT_EQ(host.keys.discarded(), c.waits ? 2 : 0);
  EXPECT_EQ(host.display.restores(), 1);
  EXPECT_EQ(host.keys.restores(), 1);
}

// The address is the point that `end` passes to fatalReport, {0x1234, 0x0021}, printed as two
// groups of four digits.
const std::string report = reportLine("Bad file name or number", "1234:0021");

// A key wait needs an error number as well as terminals on both sides, and the first row alone has
// all three. endRun clears the number, so the last row writes nothing even on terminals.
INSTANTIATE_TEST_SUITE_P(
    Ends, ErrorTrapEnd,
    ::testing::Values(EndCase{"FatalReportOnTerminals", true, ConsoleOutput::screen,
                              End::fatalReport, report + keyWaitText, true},
                      EndCase{"FatalReportWithInputRedirected", false, ConsoleOutput::screen,
                              End::fatalReport, report, false},
                      EndCase{"FatalReportWithOutputRedirected", true, ConsoleOutput::redirected,
                              End::fatalReport, report, false},
                      EndCase{"NormalEndOnTerminals", true, ConsoleOutput::screen, End::endRun, "",
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorTrapKeyWait, PendingOutputIsInItsFileBeforeAFreshKeyIsAwaited) {
  TrapHost host(true);
  host.channels.openForOutput("out.txt", channel1);
  host.channels.writeLine(channel1, "pending");
  host.keys.typeAhead(2);
  // A key already on its way when the report came is thrown away too.
  host.keys.pressAt(std::chrono::milliseconds(20));
  std::optional<std::string> fileAtWait;
  std::string writtenAtWait;
  host.keyboard.atKeyWait = [&] {
    fileAtWait = host.fs.fileBytes("/c/out.txt");
    writtenAtWait = host.written();
  };

  host.runToEnd([&] { host.trap.statement([] { raiseError(ErrorNumber::diskFull); }); });

  EXPECT_EQ(fileAtWait, "pending\r\n");
  EXPECT_EQ(maskAddresses(writtenAtWait),
            reportLine("Disk full", "hhhh:hhhh") + "\r\nHit any key to return to system");
  EXPECT_EQ(host.written(), writtenAtWait + "\r\n");
  EXPECT_EQ(host.keys.discarded(), 3);
  EXPECT_EQ(host.keys.keysRead(), 1);
  EXPECT_GE(host.clock.now(), std::chrono::minutes(1)) << "answered by the fresh key only";
}

// One way to end a run whose first channel cannot be written out; `firstReport` is what stands on
// the screen before the close failure's own report.
struct CloseFailureCase {
  const char* name;
  End how;
  bool terminals;
  const char* firstReport;  // "" for none before the close failure's
};

void PrintTo(const CloseFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class ErrorTrapCloseFailure : public ::testing::TestWithParam<CloseFailureCase> {};

TEST_P(ErrorTrapCloseFailure, GivesOneMoreReportAndTheOtherChannelsStillClose) {
  const CloseFailureCase& c = GetParam();
  TrapHost host(c.terminals);
  for (const ChannelNumber channel : {channel1, channel2, channel3}) {
    host.channels.openForOutput(Text::fromBytes("ch" + std::to_string(channel.number()) + ".txt"),
                                channel);
    host.channels.writeLine(channel, "line");
  }
  host.fs.failCall(FsOp::writeAt, 1, ENOSPC);

  end(host, c.how);

  EXPECT_EQ(maskAddresses(host.written()), std::string(c.firstReport) +
                                               reportLine("Disk full", "hhhh:hhhh") +
                                               (c.terminals ? keyWaitText : ""));
  EXPECT_EQ(host.fs.fileBytes("/c/ch1.txt"), "");
  EXPECT_EQ(host.fs.fileBytes("/c/ch2.txt"), "line\r\n");
  EXPECT_EQ(host.fs.fileBytes("/c/ch3.txt"), "line\r\n");
  EXPECT_EQ(host.fs.openHandles(), 0);
  EXPECT_EQ(host.keys.keysRead(), c.terminals ? 1 : 0);
  EXPECT_EQ(host.display.restores(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ErrorTrapCloseFailure,
    ::testing::Values(CloseFailureCase{"AfterANormalEnd", End::endRun, false, ""},
                      CloseFailureCase{"AfterANormalEndOnTerminals", End::endRun, true, ""},
                      CloseFailureCase{"AfterAFatalReport", End::fatalReport, false,
                                       "\r\nBad file name or number in line 0 of module "
                                       "TAGSMITH at address hhhh:hhhh\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagsmith
