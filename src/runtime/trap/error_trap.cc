#include "runtime/trap/error_trap.h"

#include <cstdio>
#include <new>
#include <string>

#include "runtime/base/error_texts.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/directory_locks.h"
#include "runtime/console/console.h"

namespace tagsmith {
namespace {

// The handler leaves by throwing one of these; the statement runner that
// called it catches them.
struct ResumeFailingSignal {};
struct ResumeNextSignal {};
struct GiveUpSignal {};
// Not caught by the statement runner: it ends the statements of an
// attempt up to the attempt itself.
struct LeaveAttemptSignal {};

bool isOrdinary(ErrorNumber number) {
  return numberValue(number) >= 1 && numberValue(number) <= 255;
}

// The report names a place in the job's code: the job has no addresses of
// its own, so the first group numbers the source unit (a hash of its file
// name, the same in every build of the same sources) and the second is the
// line the failing statement stands on.
FailingPoint pointOf(const SourcePlace& where) {
  std::string_view file = where.file;
  if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (const char c : file) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return {static_cast<std::uint16_t>(hash ^ (hash >> 16)), static_cast<std::uint16_t>(where.line)};
}

// Memory that runs out anywhere in a statement is the program's own "Out of
// memory", so the run still ends through its report and every channel is
// closed with its pending output written.
RunError outOfMemoryAt(const SourcePlace& where) {
  return RunError{ErrorNumber::outOfMemory, pointOf(where), {}};
}

std::string reportLine(const RunError& error) {
  return "\r\n" + fatalReportText(error) + "\r\n";
}

}  // namespace

std::string fatalReportText(const RunError& error) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", error.point.unit, error.point.line);
  std::string line(errorText(error.number));
  line += " in line 0 of module TAGSMITH at address ";
  line += address;
  return line;
}

ErrorTrap::ErrorTrap(Channels& channels, DirectoryLocks& locks, Console& console)
    : channels_(channels), locks_(locks), console_(console) {}

void ErrorTrap::installTrap(Handler handler) {
  handler_ = std::move(handler);
  if (state_ == TrapState::off) state_ = TrapState::armed;
}

void ErrorTrap::removeTrap() {
  if (state_ == TrapState::handling) throw GiveUpSignal{};
  handler_ = nullptr;
  if (state_ == TrapState::armed) state_ = TrapState::off;
}

void ErrorTrap::resumeFailing() {
  if (state_ != TrapState::handling) raiseError(ErrorNumber::resumeWithoutError);
  throw ResumeFailingSignal{};
}

void ErrorTrap::resumeNext() {
  if (state_ != TrapState::handling) raiseError(ErrorNumber::resumeWithoutError);
  throw ResumeNextSignal{};
}

void ErrorTrap::statement(FunctionRef<void()> body, SourcePlace where) {
  refusable(
      [&]() -> std::optional<RunError> {
        body();
        return std::nullopt;
      },
      where);
}

void ErrorTrap::refusable(FunctionRef<std::optional<RunError>()> body, SourcePlace where) {
  for (;;) {
    std::optional<RunError> refused;
    try {
      refused = body();
      if (!refused) return;
    } catch (RunError& error) {
      refused = std::move(error);
    } catch (const std::bad_alloc&) {
      if (!handle(outOfMemoryAt(where))) return;
      continue;
    }
    refused->point = pointOf(where);
    channels_.explainRefusal(refused->context);
    if (!handle(*refused)) return;
  }
}

void ErrorTrap::leaveAttempt() {
  if (state_ != TrapState::handling) raiseError(ErrorNumber::resumeWithoutError);
  if (attempts_ == 0) throw GiveUpSignal{};
  throw LeaveAttemptSignal{};
}

bool ErrorTrap::attempt(FunctionRef<void()> body) {
  struct Depth {
    int& attempts;
    explicit Depth(int& count) : attempts(count) { ++attempts; }
    ~Depth() { --attempts; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
  } depth(attempts_);
  try {
    body();
    return true;
  } catch (const LeaveAttemptSignal&) {
    return false;
  }
}

bool ErrorTrap::condition(FunctionRef<bool()> test, SourcePlace where) {
  for (;;) {
    try {
      return test();
    } catch (RunError& error) {
      error.point = pointOf(where);
      channels_.explainRefusal(error.context);
      // Going on after a failed test means going on with the statement
      // after it, which is the first statement of the loop body or of the
      // branch taken when the test holds.
      if (!handle(error)) return true;
    } catch (const std::bad_alloc&) {
      if (!handle(outOfMemoryAt(where))) return true;
    }
  }
}

bool ErrorTrap::handle(const RunError& error) {
  currentNumber_ = error.number;
  if (state_ != TrapState::armed || !handler_ || !isOrdinary(error.number)) fatalReport(error);
  state_ = TrapState::handling;
  handled_ = error;
  try {
    handler_();
  } catch (const ResumeFailingSignal&) {
    resumed();
    return true;
  } catch (const ResumeNextSignal&) {
    resumed();
    return false;
  } catch (const LeaveAttemptSignal&) {
    resumed();
    throw;
  } catch (const GiveUpSignal&) {
    handler_ = nullptr;
    fatalReport(handled_);
  } catch (RunError& inner) {
    // Raised by the handler outside any statement of its own.
    inner.point = handled_.point;
    fatalReport(inner);
  }
  fatalReport(RunError{ErrorNumber::noResume, handled_.point, {}});
}

void ErrorTrap::resumed() {
  currentNumber_.reset();
  state_ = TrapState::armed;
}

void ErrorTrap::endRun() {
  currentNumber_.reset();
  endProgram();
}

void ErrorTrap::fatalReport(const RunError& error) {
  state_ = TrapState::ending;
  currentNumber_ = error.number;
  reports_.push_back(error);
  console_.writeSystemText(reportLine(error));
  endProgram();
}

void ErrorTrap::endProgram() {
  state_ = TrapState::ending;
  try {
    channels_.closeAllChannels();
  } catch (const RunError& error) {
    // The channel that failed is free already; the report's own end closes
    // the ones still open.
    fatalReport(RunError{error.number, {}, error.context});
  }
  // Nothing is written from here on.  A run waiting for a key after its
  // report, perhaps for hours, must not keep the board's other runs out.
  locks_.releaseAll();
  if (currentNumber_ && console_.keyWaitPossible()) {
    console_.writeSystemText("\r\nHit any key to return to system");
    console_.waitForFreshKey();
    console_.writeSystemText("\r\n");
  }
  console_.restore();
  throw ProgramEnded{};
}

}  // namespace tagsmith
