// Statements: how the job's code hands its statements to the error trap.
//
// The job is written as a sequence of statements, each a small callable:
// a service call together with the computing of its operands, an
// assignment, or the test of a loop or a condition.  ErrorTrap runs them
// under its resume rules.  A statement is handed
// over as a FunctionRef: it is called, perhaps more than once, but never
// kept beyond the call.
#pragma once

#include <optional>
#include <utility>

#include "runtime/base/function_ref.h"
#include "runtime/base/run_error.h"

namespace tagsmith {

// Where a statement stands in the job's code.  Taken from the compiler's
// builtins at the call site: clang 14 cannot build std::source_location
// from libstdc++ 12.
struct SourcePlace {
  const char* file = "";
  unsigned line = 0;
  static constexpr SourcePlace here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

class Statements {
 public:
  virtual ~Statements() = default;
  virtual void statement(FunctionRef<void()> body, SourcePlace where = SourcePlace::here()) = 0;
  virtual bool condition(FunctionRef<bool()> test, SourcePlace where = SourcePlace::here()) = 0;
  // A statement whose service call hands back the error it refuses with
  // rather than raising it, for a refusal the job meets in the common
  // case: it is taken as raised there, without the cost of an exception
  // where the trap can do without one.
  virtual void refusable(FunctionRef<std::optional<RunError>()> body,
                         SourcePlace where = SourcePlace::here()) {
    statement(
        [&] {
          if (std::optional<RunError> refused = body()) {
            raiseError(refused->number, std::move(refused->context));
          }
        },
        where);
  }
  // Runs a sequence of statements that the handler may give up as a
  // whole (see ErrorTrap::leaveAttempt): false when it did, and the
  // statements after the one that failed did not run.  Run as plain calls,
  // nothing gives the sequence up.
  virtual bool attempt(FunctionRef<void()> body) {
    body();
    return true;
  }
};

}  // namespace tagsmith
