// tagsmith: tags every new upload of a Maximus board's upload log in its
// directory's file list, then rotates the log.
//
// main reads the command line before anything else, builds the real host
// parts (terminal, file system, drives), hands them to runProgram and
// reports what fails before the console exists.  Under --batch no screen
// is drawn and event lines take its place.  With --dry-run the file system
// is the board read into memory, and what the run would change is printed
// as a unified diff once the screen is given back; standard output is the
// diff's alone, so the screen is drawn on the controlling terminal.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "job/command/command_line.h"
#include "job/program.h"
#include "runtime/base/host_errno.h"
#include "runtime/base/notices.h"
#include "runtime/fs/dry_run_fs.h"
#include "runtime/fs/posix_fs.h"
#include "runtime/fs/unified_diff.h"
#include "runtime/names/drive_table.h"
#include "runtime/names/unknown_settings.h"
#include "runtime/terminal/console_host.h"
#include "runtime/terminal/console_setup_error.h"
#include "runtime/terminal/write_all.h"

extern char** environ;

namespace {

// A start-up failure before the console exists: its text alone, as the
// report of any other start-up failure looks.  A dry run's standard output
// is its diff, which a failure must not pass for: there the text goes to
// standard error, and the status says that no diff was made.
int reportStartupFailure(const tagsmith::CommandLine& command, std::string_view text) {
  const std::string line = "\r\n" + std::string(text) + "\r\n";
  [[maybe_unused]] const auto written =
      ::write(command.dryRun ? STDERR_FILENO : STDOUT_FILENO, line.data(), line.size());
  return command.batch || command.dryRun ? tagsmith::stoppedStatus : 0;
}

// The diff is what a dry run is for: one that cannot be written whole, or
// closed, fails the run.  A reader that stops early (| head) wanted no
// more: the diff ends there quietly.  SIGPIPE is ignored for it, as while
// the screen was up, so the rest meets EPIPE instead of ending the program.
bool writeDiff(const tagsmith::DryRunFileSystem& dryRun) {
  std::signal(SIGPIPE, SIG_IGN);
  int failed = 0;
  for (const tagsmith::FileChange& change : dryRun.changes()) {
    failed = tagsmith::writeWhole(STDOUT_FILENO,
                                  tagsmith::unifiedDiff(change.path, change.before, change.after));
    if (failed != 0) break;
  }
  if (failed == 0 && ::close(STDOUT_FILENO) != 0 && !tagsmith::Errno(errno).interrupted()) {
    failed = errno;
  }
  if (failed == 0 || tagsmith::Errno(failed).readerGone()) return true;
  tagsmith::writeAll(STDERR_FILENO, "tagsmith: standard output: the diff could not be written: " +
                                        tagsmith::Errno(failed).words() + "\n");
  return false;
}

tagsmith::ScreenPlace screenPlace(const tagsmith::CommandLine& line) {
  if (line.batch) return tagsmith::ScreenPlace::none;
  return line.dryRun ? tagsmith::ScreenPlace::terminal : tagsmith::ScreenPlace::standardOutput;
}

int run(const tagsmith::CommandLine& line) {
  char workingDirectory[PATH_MAX];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    return reportStartupFailure(line, "Error during run-time initialization");
  }
  tagsmith::Notices notices;
  tagsmith::noteUnknownSettings(environ, notices);
  tagsmith::PosixFileSystem disk;
  std::optional<tagsmith::DryRunFileSystem> dryRun;
  if (line.dryRun) dryRun.emplace(disk);
  tagsmith::HostFileSystem& fileSystem =
      dryRun ? static_cast<tagsmith::HostFileSystem&>(*dryRun) : disk;
  // The event lines go where the screen would have, unless that is the
  // diff's.
  tagsmith::RunEvents::Writer eventLines;
  if (line.batch) {
    const int events = line.dryRun ? STDERR_FILENO : STDOUT_FILENO;
    eventLines = [events](std::string_view text) { tagsmith::writeAll(events, text); };
  }
  int status = 0;
  {
    tagsmith::ConsoleHost host(screenPlace(line));
    const tagsmith::DriveTable drives =
        tagsmith::DriveTable::fromEnvironment(workingDirectory, std::getenv, fileSystem);
    status = tagsmith::runProgram(
        {fileSystem, drives, host.display(), host.keyboard(), host.clock(),
         tagsmith::Channels::defaultBlockSize, line.batch, line.keepGoing, eventLines},
        notices);
  }
  // The screen has been given back: nothing reaches standard error while
  // the run has it.
  tagsmith::writeAll(STDERR_FILENO, notices.text());
  if (dryRun && !writeDiff(*dryRun)) return tagsmith::stoppedStatus;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Linux starts every program with at least its name (an empty one when
  // none is given), so argc - 1 is never negative.
  const tagsmith::CommandLine line = tagsmith::readCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  switch (line.action) {
    case tagsmith::CommandLine::Action::help:
      tagsmith::writeAll(STDOUT_FILENO, tagsmith::usageText());
      return 0;
    case tagsmith::CommandLine::Action::version:
      tagsmith::writeAll(STDOUT_FILENO, tagsmith::versionText());
      return 0;
    case tagsmith::CommandLine::Action::refuse:
      tagsmith::writeAll(STDERR_FILENO, tagsmith::refusalText(line.refused));
      return tagsmith::refusedStatus;
    case tagsmith::CommandLine::Action::run:
      break;
  }
  try {
    return run(line);
  } catch (const tagsmith::ConsoleSetupError&) {
    return reportStartupFailure(line, "Error during run-time initialization");
  } catch (const std::bad_alloc&) {
    return reportStartupFailure(line, "Out of memory");
  }
}
