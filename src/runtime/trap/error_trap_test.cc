// The error trap's rules: where an error goes, how the handler leaves, and
// the form of the fatal report.  Statements are given explicit places, so
// each report's address can be told apart by the line group.
#include "runtime/trap/error_trap.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "testing/trap_fixture.h"

namespace tagsmith {
namespace {

// All in one file, so their addresses differ in the line group alone: 0010, 002A and 0030.
const SourcePlace failing{"job.cc", 0x10};
const SourcePlace inHandler{"job.cc", 0x2A};
const SourcePlace later{"job.cc", 0x30};

// The "XXXX:XXXX" of the report that ends `written`.
std::string addressIn(const std::string& written) {
  // Anchored at the end, so text written after the report makes the match fail, as do lower-case
  // digits.
  static const std::regex form(" at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n$");
  std::smatch match;
  if (!std::regex_search(written, match, form)) return "<no report>";
  return match[1];
}

// Skips four digits and the colon: "1A2B:0010" gives "0010". The "<no report>" text is long enough
// for this too and yields "eport>", which fails the comparison instead of throwing.
std::string lineGroup(const std::string& written) {
  return addressIn(written).substr(5);
}

TEST(ErrorTrapResume, ErrorNumberIsNoneOutsideTheHandlerAndTheNumberInsideIt) {
  TrapHost host;
  std::vector<std::optional<ErrorNumber>> seen;
  host.trap.installTrap([&] {
    seen.push_back(host.trap.errorNumber());
    host.trap.resumeNext();
  });
  EXPECT_EQ(host.trap.errorNumber(), std::nullopt);
  host.trap.statement([] { raiseError(ErrorNumber::fileNotFound); });
  // Resuming clears the number and arms the trap again. Without the second step the next error
  // would end the run instead of reaching the handler.
  EXPECT_EQ(host.trap.errorNumber(), std::nullopt);
  host.trap.statement([] { raiseError(ErrorNumber::fileAlreadyExists); });
  host.trap.statement([] { raiseError(ErrorNumber::fileNotFound); });
  EXPECT_EQ(host.trap.errorNumber(), std::nullopt);
  const std::vector<std::optional<ErrorNumber>> expected = {
      ErrorNumber::fileNotFound, ErrorNumber::fileAlreadyExists, ErrorNumber::fileNotFound};
  EXPECT_EQ(seen, expected) << "handled again after every resume";
}

// A handler that leaves an attempt ends its statements at the failing
// one; the run goes on after the attempt, armed again.  Outside any
// attempt, leaving one gives the error up.
TEST(ErrorTrapResume, LeavingAnAttemptEndsItAtTheFailingStatement) {
  TrapHost host;
  std::string done;
  host.trap.installTrap([&] { host.trap.leaveAttempt(); });
  const bool whole = host.trap.attempt([&] {
    host.trap.statement([&] { done += "a "; });
    host.trap.statement([] { raiseError(ErrorNumber::illegalFunctionCall); });
    host.trap.statement([&] { done += "b "; });
  });
  host.trap.statement([&] { done += "after "; });
  const bool again = host.trap.attempt(
      [&] { host.trap.statement([] { raiseError(ErrorNumber::pathNotFound); }); });
  EXPECT_FALSE(whole);
  EXPECT_FALSE(again) << "armed again after the first";
  EXPECT_TRUE(host.trap.attempt([&] { done += "c"; }));
  EXPECT_EQ(done, "a after c");
  EXPECT_FALSE(host.trap.inAttempt());

  host.runToEnd([&] { host.trap.statement([] { raiseError(ErrorNumber::diskFull); }, later); });
  EXPECT_EQ(lineGroup(host.written()), "0030");
}

TEST(ErrorTrapResume, ResumeNextGoesOnAfterTheFailingStatement) {
  TrapHost host;
  std::string done;
  host.trap.installTrap([&] { host.trap.resumeNext(); });
  host.trap.statement([&] { done += "a "; });
  // The statement is the unit of resuming: "b " stays done, while the rest of the body is skipped
  // because the error has already unwound it.
  host.trap.statement([&] {
    done += "b ";
    raiseError(ErrorNumber::fileNotFound);
    done += "rest-of-b ";
  });
  host.trap.statement([&] { done += "c "; });
  // After a failed test the statement after it is the first of the branch
  // the test guards.
  if (host.trap.condition([]() -> bool { raiseError(ErrorNumber::fileNotFound); }))
    done += "branch";
  EXPECT_EQ(done, "a b c branch");
  EXPECT_EQ(host.written(), "");
}

// The same whether the rename raises its 58 or hands it back.
TEST(ErrorTrapResume, ResumeFailingRunsTheStatementAgainWithItsOperandsComputedAnew) {
  for (const bool handedBack : {false, true}) {
    SCOPED_TRACE(handedBack ? "refusable" : "statement");
    TrapHost host;
    host.fs.putFile("/c/new.txt", "new");
    host.fs.putFile("/c/old.txt", "old");
    Text target = "old.txt";
    int handled = 0;
    host.trap.installTrap([&] {
      ++handled;
      EXPECT_EQ(host.trap.errorNumber(), ErrorNumber::fileAlreadyExists);
      target = "fresh.txt";
      host.trap.resumeFailing();
    });
    bool after = false;
    if (handedBack) {
      host.trap.refusable([&] { return host.channels.tryRenameFile("new.txt", target); });
    } else {
      host.trap.statement([&] { host.channels.renameFile("new.txt", target); });
    }
    host.trap.statement([&] { after = true; });
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(after);
    EXPECT_EQ(host.fs.fileBytes("/c/fresh.txt"), "new");
    EXPECT_EQ(host.fs.fileBytes("/c/old.txt"), "old");
    EXPECT_FALSE(host.fs.fileBytes("/c/new.txt"));
  }
}

// A refusal handed back stands where it would have been raised: the
// report that gives it up names its statement.
TEST(ErrorTrapResume, ARefusalHandedBackIsTrappedAsOneRaisedAtItsStatement) {
  TrapHost host;
  std::optional<ErrorNumber> seen;
  host.trap.installTrap([&] {
    seen = host.trap.errorNumber();
    host.trap.removeTrap();
  });
  bool after = false;
  host.runToEnd([&] {
    host.trap.refusable([] { return std::optional<RunError>(RunError{ErrorNumber::diskFull}); },
                        failing);
    host.trap.statement([&] { after = true; }, later);
  });
  EXPECT_EQ(seen, ErrorNumber::diskFull);
  EXPECT_FALSE(after);
  EXPECT_EQ(lineGroup(host.written()), "0010");
}

// A handler that does not resume: the report it leads to.
struct GiveUpCase {
  const char* name;
  // Takes the trap as an argument because the table is written without a host; each test makes its
  // own and passes its trap in.
  std::function<void(ErrorTrap&)> handler;
  const char* text;
  const char* line;  // of the report's address; "" when any line will do
};

// ctest lists each case by its name rather than by its bytes.
void PrintTo(const GiveUpCase& c, std::ostream* out) {
  *out << c.name;
}

class ErrorTrapGiveUp : public ::testing::TestWithParam<GiveUpCase> {};

TEST_P(ErrorTrapGiveUp, ReportsTheRightErrorAtTheRightStatementAndRunsNothingAfter) {
  TrapHost host;
  int handled = 0;
  // Wraps the case's handler to count its calls; a count of 2 would mean that an error raised
  // during handling had been trapped as well.
  host.trap.installTrap([&] {
    ++handled;
    GetParam().handler(host.trap);
  });
  bool after = false;
  host.runToEnd([&] {
    host.trap.statement([] { raiseError(ErrorNumber::diskFull); }, failing);
    host.trap.statement([&] { after = true; }, later);
  });
  EXPECT_EQ(handled, 1) << "an error inside the handler is never trapped";
  EXPECT_FALSE(after);
  // The expected address is taken from the output itself, so this line checks the wording and the
  // next one the place.
  EXPECT_EQ(host.written(), reportLine(GetParam().text, addressIn(host.written())));
  if (*GetParam().line != '\0') {
    EXPECT_EQ(lineGroup(host.written()), GetParam().line);
  }
}

// Each handler fails to resume in its own way. The first and last rows report the handler's new
// error, the two that remove the trap report the original "Disk full", and the empty handler gets
// "No RESUME".
INSTANTIATE_TEST_SUITE_P(
    Handlers, ErrorTrapGiveUp,
    ::testing::Values(GiveUpCase{"FailsInItsOwnStatement",
                                 [](ErrorTrap& trap) {
                                   // While an error is being handled, one in a nested statement
                                   // goes directly to the fatal report with that statement's
                                   // place, 002A. ProgramEnded then unwinds the handler, so
                                   // resumeNext is not reached.
                                   trap.statement([] { raiseError(ErrorNumber::fileNotFound); },
                                                  inHandler);
                                   trap.resumeNext();
                                 },
                                 "File not found", "002A"},
                      GiveUpCase{"RemovesTheTrapAfterWorkOfItsOwn",
                                 [](ErrorTrap& trap) {
                                   trap.statement([] {}, inHandler);
                                   trap.removeTrap();
                                 },
                                 "Disk full", "0010"},
                      GiveUpCase{"RemovesTheTrapInsideAStatement",
                                 [](ErrorTrap& trap) {
                                   // The signal thrown by removeTrap passes through the nested
                                   // statement, which catches just RunError and std::bad_alloc,
                                   // and reaches the `handle` call that runs the handler.
                                   trap.statement([&] { trap.removeTrap(); }, inHandler);
                                 },
                                 "Disk full", "0010"},
                      GiveUpCase{"EndsWithoutResume", [](ErrorTrap&) {}, "No RESUME", ""},
                      GiveUpCase{"RaisesOutsideAStatementOfItsOwn",
                                 [](ErrorTrap& trap) {
                                   // No nested statement gives this error a place, so `handle`
                                   // catches it and lends it the point of the statement that
                                   // failed first.
                                   raiseError(ErrorNumber::badFileNameOrNumber);
                                   trap.resumeNext();
                                 },
                                 "Bad file name or number", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorTrapResume, ResumeWithoutAnErrorIsAnOrdinaryErrorOfItsStatement) {
  for (const bool next : {true, false}) {
    SCOPED_TRACE(next ? "resumeNext" : "resumeFailing");
    // Both calls are [[noreturn]], so when `next` is true the second one is not reached.
    const auto resume = [next](ErrorTrap& trap) {
      if (next) trap.resumeNext();
      trap.resumeFailing();
    };
    TrapHost off;
    // With the trap off, the error raised by resuming goes to the report with the place of its own
    // statement.
    off.runToEnd([&] { off.trap.statement([&] { resume(off.trap); }, later); });
    EXPECT_EQ(off.written(), reportLine("RESUME without error", addressIn(off.written())));
    EXPECT_EQ(lineGroup(off.written()), "0030");

    TrapHost armed;
    std::optional<ErrorNumber> seen;
    armed.trap.installTrap([&] {
      seen = armed.trap.errorNumber();
      armed.trap.resumeNext();
    });
    bool after = false;
    // Here the same error is trapped like any other. The handler's own resumeNext is valid, as an
    // error is being handled by then.
    armed.trap.statement([&] { resume(armed.trap); });
    armed.trap.statement([&] { after = true; });
    EXPECT_EQ(seen, ErrorNumber::resumeWithoutError);
    EXPECT_TRUE(after);
  }
}

TEST(ErrorTrapGiveUpWithoutHandler, AnErrorGoesStraightToTheReportWhenNoHandlerIsInstalled) {
  TrapHost never;
  never.runToEnd(
      [&] { never.trap.statement([] { raiseError(ErrorNumber::fileNotFound); }, failing); });
  EXPECT_EQ(never.written(), reportLine("File not found", addressIn(never.written())));

  TrapHost removed;
  bool handled = false;
  removed.trap.installTrap([&] { handled = true; });
  // Called outside the handler, this drops the handler and turns the trap off without ending
  // anything, so the later error finds no handler to run.
  removed.trap.removeTrap();
  removed.runToEnd(
      [&] { removed.trap.statement([] { raiseError(ErrorNumber::fileNotFound); }, failing); });
  EXPECT_FALSE(handled);
  EXPECT_EQ(removed.written(), reportLine("File not found", addressIn(removed.written())));
}

TEST(ErrorTrapReport, MemoryRunningOutInAStatementIsOutOfMemoryAndClosesTheChannels) {
  TrapHost host;
  host.runToEnd([&] {
    host.trap.statement([&] { host.channels.openForOutput("pending.txt", channel1); });
    host.trap.statement([&] { host.channels.writeLine(channel1, "kept"); });
    host.trap.statement([] { throw std::bad_alloc(); }, failing);
  });
  EXPECT_EQ(host.written(), reportLine("Out of memory", addressIn(host.written())));
  EXPECT_EQ(host.fs.fileBytes("/c/pending.txt"), "kept\r\n");
}

TEST(ErrorTrapReport, NamesTheErrorByItsTextAndNumbersWithoutOneAsUnprintable) {
  // Covers both limits of the range a handler may trap, 1 and 255, although no handler is
  // installed here. The cast allows numbers that have no text of their own.
  const struct {
    int number;
    const char* text;
  } cases[] = {{1, "Unprintable error"},   {100, "Unprintable error"},
               {255, "Unprintable error"}, {52, "Bad file name or number"},
               {19, "No RESUME"},          {76, "Path not found"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    TrapHost host;
    host.runToEnd([&] {
      host.trap.statement([&] { raiseError(static_cast<ErrorNumber>(c.number)); }, later);
    });
    EXPECT_EQ(host.written(), reportLine(c.text, addressIn(host.written())));
    EXPECT_EQ(lineGroup(host.written()), "0030");
  }
}

TEST(ErrorTrapReport, HasItsExactFormWithUpperCaseHexadecimalDigits) {
  TrapHost host;
  host.runToEnd([&] {
    // Calling fatalReport directly keeps the given point, whereas `statement` would replace it
    // with one worked out from the source place. 0x00EF also shows the padding to four digits.
    host.trap.fatalReport(RunError{ErrorNumber::fileAlreadyExists, {0xABCD, 0x00EF}, {}});
  });
  EXPECT_EQ(host.written(),
            "\r\nFile already exists in line 0 of module TAGSMITH at address ABCD:00EF\r\n");
}

TEST(ErrorTrapReport, DistinctStatementsHaveDistinctAddresses) {
  std::vector<std::string> addresses;
  // The first two places differ in line alone, the first and third in file name alone, so each
  // group of the address is tested by itself. Every place needs a new host because its run ends
  // with the report.
  for (const SourcePlace& place : {failing, inHandler, SourcePlace{"other.cc", 0x10}}) {
    TrapHost host;
    host.runToEnd(
        [&] { host.trap.statement([] { raiseError(ErrorNumber::illegalFunctionCall); }, place); });
    addresses.push_back(addressIn(host.written()));
  }
  EXPECT_NE(addresses[0], addresses[1]);
  EXPECT_NE(addresses[0], addresses[2]);
}

}  // namespace
}  // namespace tagsmith
