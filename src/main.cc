// tagsmith: tags every new upload of a Maximus board's upload log in its
// directory's file list, then rotates the log.
//
// main builds the real host (file system, drives, console) and the error
// trap, runs the job, and turns every end into exit status 0.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "job/job.h"
#include "job/run_job.h"
#include "runtime/base/notices.h"
#include "runtime/channels/channels.h"
#include "runtime/console/console.h"
#include "runtime/fs/posix_fs.h"
#include "runtime/names/drive_table.h"
#include "runtime/terminal/console_host.h"
#include "runtime/terminal/console_setup_error.h"
#include "runtime/terminal/write_all.h"
#include "runtime/trap/error_trap.h"

namespace {

// A start-up failure before the console exists: its text alone, as the
// report of any other start-up failure looks.
void reportStartupFailure(std::string_view text) {
  const std::string line = "\r\n" + std::string(text) + "\r\n";
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line.data(), line.size());
}

// Drive variables are compared with the working directory, which the host
// gives with every symbolic link resolved; resolve the variables the same
// way, so a drive given through a link still holds the working directory.
const char* resolvedDriveVariable(const char* name) {
  static std::string resolved[26];
  const char* value = std::getenv(name);
  const std::string_view prefix = "TAGSMITH_DRIVE_";
  if (value == nullptr || *value == '\0' || !std::string_view(name).starts_with(prefix)) {
    return value;
  }
  char real[PATH_MAX];
  if (realpath(value, real) == nullptr) return value;
  std::string& slot = resolved[(name[prefix.size()] - 'A') % 26];
  slot = real;
  return slot.c_str();
}

int run() {
  char workingDirectory[PATH_MAX];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    reportStartupFailure("Error during run-time initialization");
    return 0;
  }
  tagsmith::Notices notices;
  {
    tagsmith::ConsoleHost host;
    tagsmith::Console console(host.display(), host.keyboard(), host.clock());
    tagsmith::PosixFileSystem fileSystem;
    const tagsmith::DriveTable drives =
        tagsmith::DriveTable::fromEnvironment(workingDirectory, resolvedDriveVariable);
    tagsmith::Channels channels(fileSystem, drives);
    tagsmith::ErrorTrap trap(channels, console);
    tagsmith::Job job{trap, channels, console, notices};
    try {
      tagsmith::runJob(job, trap);
    } catch (const tagsmith::ProgramEnded&) {
    }
  }
  // The screen has been given back: nothing reaches standard error while
  // the run has it.
  tagsmith::writeAll(STDERR_FILENO, notices.text());
  return 0;
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const tagsmith::ConsoleSetupError&) {
    reportStartupFailure("Error during run-time initialization");
  } catch (const std::bad_alloc&) {
    reportStartupFailure("Out of memory");
  }
  return 0;
}
