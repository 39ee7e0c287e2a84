// The command line, read before the console takes the terminal.
//
//   tagsmith [--batch] [--dry-run] [--keep-going | -k]
//   tagsmith --help | -h | --version | -V
//
// Only these exact names: no abbreviations and no bundling, so an argument
// a sysop mistyped never turns into another option.  The arguments are
// taken from left to right; --help and --version answer at once, the first
// argument that is no option refuses the whole command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tagsmith {

struct CommandLine {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  // No pauses and no key wait, and an exit status that tells the outcome.
  bool batch = false;
  // The run over the board in memory, and the diff of what it would change.
  bool dryRun = false;
  // A line that cannot be done for a reason of its own is left for the
  // next run, and the run goes on.
  bool keepGoing = false;
  std::string refused;  // the argument refused
};

// `arguments` without the program's name.
[[nodiscard]] CommandLine readCommandLine(std::span<const char* const> arguments);

// What --help prints on standard output.
[[nodiscard]] std::string usageText();
// What --version prints: "tagsmith VERSION".
[[nodiscard]] std::string versionText();
// The two lines standard error gets for an argument that is no option.
[[nodiscard]] std::string refusalText(std::string_view argument);

// The exit status of a refused command line, as other tools give it.
inline constexpr int refusedStatus = 2;

}  // namespace tagsmith
