// ErrorTrap: the program's single error trap, its statements and its ends.
//
// The job's code is a sequence of statements, each a small callable handed
// to `statement` (or `condition` for the test of a loop or an if).  When a
// statement raises a RunError while a handler is installed and no error is
// being handled, the handler runs; it leaves by resumeFailing (the statement
// runs again from its start, operands computed anew), resumeNext (the run
// goes on after the statement) or removeTrap (the error is given up to the
// fatal report).  An error raised while the handler runs is never trapped.
//
// Every end of the program (endRun, the fatal report) closes all channels,
// lets go of every directory lock, waits for a key after a fatal report
// when both standard input and output are terminals, gives the terminal
// back and then throws ProgramEnded, which main turns into exit status 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/base/statements.h"

namespace tagsmith {

class Channels;
class DirectoryLocks;
class Console;

// Thrown by every end of the program; caught only in main.
struct ProgramEnded {};

// The fatal report's line as the screen shows it, without its line ends.
[[nodiscard]] std::string fatalReportText(const RunError& error);

class ErrorTrap final : public Statements {
 public:
  using Handler = std::function<void()>;

  ErrorTrap(Channels& channels, DirectoryLocks& locks, Console& console);

  void installTrap(Handler handler);
  // Inside the handler: gives the handled error up (does not return).
  // Outside it: switches the trap off.
  void removeTrap();
  // The number of the error being handled; none outside the handler.
  std::optional<ErrorNumber> errorNumber() const { return currentNumber_; }
  [[noreturn]] void resumeFailing();
  [[noreturn]] void resumeNext();
  // Inside the handler, while an attempt runs: the attempt ends at the
  // failing statement and gives false; the trap is armed again.
  [[noreturn]] void leaveAttempt();
  // Whether an attempt is running, for the handler to tell whether it may
  // leave it.
  [[nodiscard]] bool inAttempt() const { return attempts_ > 0; }

  // Runs one statement of the job under the trap.
  void statement(FunctionRef<void()> body, SourcePlace where = SourcePlace::here()) override;
  // Runs the test of a loop or a condition as one statement.
  bool condition(FunctionRef<bool()> test, SourcePlace where = SourcePlace::here()) override;
  void refusable(FunctionRef<std::optional<RunError>()> body,
                 SourcePlace where = SourcePlace::here()) override;
  bool attempt(FunctionRef<void()> body) override;

  [[noreturn]] void endRun();
  [[noreturn]] void fatalReport(const RunError& error);

  // The error being handled, context included; meaningful in the handler.
  const RunError& handledError() const { return handled_; }
  // Every error the run ended with a fatal report for, in order: one, or
  // more when closing the channels at the end failed too.
  const std::vector<RunError>& reports() const { return reports_; }

 private:
  enum class TrapState { off, armed, handling, ending };

  // Runs the handler for a trapped error: true to run the failing
  // statement again, false to go on after it.  Gives up otherwise.
  bool handle(const RunError& error);
  void resumed();
  [[noreturn]] void endProgram();

  Channels& channels_;
  DirectoryLocks& locks_;
  Console& console_;
  Handler handler_;
  TrapState state_ = TrapState::off;
  std::optional<ErrorNumber> currentNumber_;
  RunError handled_{};
  std::vector<RunError> reports_;
  int attempts_ = 0;
};

}  // namespace tagsmith
