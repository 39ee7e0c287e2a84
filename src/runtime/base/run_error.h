// A RunError is a failure on its way from a service to the error trap.
//
// No service of the program returns a status: a service that cannot do its
// work calls raiseError, which throws and never comes back.  The statement
// runner of the error trap is the one place that catches it; it adds the
// failing point (the statement that was running) before handing it on.
#pragma once

#include <cstdint>
#include <string>

namespace tagsmith {

// The program's error numbers, the ones a handler tests and a fatal
// report names.  A number without a name here can still be raised (a test
// of the report's "Unprintable error" does): the type is the number.
enum class ErrorNumber : std::uint16_t {
  illegalFunctionCall = 5,
  outOfMemory = 7,
  outOfStringSpace = 14,
  noResume = 19,
  resumeWithoutError = 20,
  badFileNameOrNumber = 52,
  fileNotFound = 53,
  badFileMode = 54,
  fileAlreadyOpen = 55,
  deviceIoError = 57,
  fileAlreadyExists = 58,
  diskFull = 61,
  inputPastEndOfFile = 62,
  badFileName = 64,
  tooManyFiles = 67,
  deviceUnavailable = 68,
  permissionDenied = 70,
  renameAcrossDisks = 74,
  pathFileAccessError = 75,
  pathNotFound = 76,
};

[[nodiscard]] constexpr int numberValue(ErrorNumber number) {
  return static_cast<int>(number);
}

// Where an error arose: the source unit of the job's code and the line of
// the failing statement in it.  Both 0 when the error did not arise inside
// a statement.
struct FailingPoint {
  std::uint16_t unit = 0;
  std::uint16_t line = 0;
};

// What the error concerns, for a diagnostic that lets the sysop find the
// cause.  Each part is empty (0) when the service did not know it.
struct ErrorContext {
  std::string dosName;   // the full DOS name, e.g. "C:\MAX\UL.LOG"
  std::string hostPath;  // the host path it stands for
  int errnoValue = 0;    // the host's errno behind the failure
  // What the number alone does not tell the sysop, such as who lacks which
  // right ("the file is read-only (mode 0444)").
  std::string advice = {};
};

struct RunError {
  ErrorNumber number{};
  FailingPoint point{};
  ErrorContext context{};
};

[[noreturn]] void raiseError(ErrorNumber number, ErrorContext context = {});

}  // namespace tagsmith
