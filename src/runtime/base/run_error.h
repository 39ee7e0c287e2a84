// A RunError is a failure on its way from a service to the error trap.
//
// No service of the program returns a status: a service that cannot do its
// work calls raiseError, which throws and never comes back.  The statement
// runner of the error trap is the one place that catches it; it adds the
// failing point (the statement that was running) before handing it on.
#pragma once

#include <cstdint>

namespace tagsmith {

// Where an error arose: the source unit of the job's code and the line of
// the failing statement in it.  Both 0 when the error did not arise inside
// a statement.
struct FailingPoint {
  std::uint16_t unit = 0;
  std::uint16_t line = 0;
};

struct RunError {
  std::uint16_t number = 0;
  FailingPoint point{};
};

// The ordinary error numbers the services raise.
namespace err {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int outOfMemory = 7;
inline constexpr int outOfStringSpace = 14;
inline constexpr int noResume = 19;
inline constexpr int resumeWithoutError = 20;
inline constexpr int badFileNameOrNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int badFileMode = 54;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int fileAlreadyExists = 58;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEndOfFile = 62;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int renameAcrossDisks = 74;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace err

[[noreturn]] void raiseError(int number);

}  // namespace tagsmith
