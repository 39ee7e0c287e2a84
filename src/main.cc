// tagsmith: tags every new upload of a Maximus board's upload log in its
// directory's file list, then rotates the log.
//
// main builds the real host parts (terminal, file system, drives), hands them
// to runProgram and reports what fails before the console exists.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "job/program.h"
#include "runtime/base/notices.h"
#include "runtime/fs/posix_fs.h"
#include "runtime/names/drive_table.h"
#include "runtime/terminal/console_host.h"
#include "runtime/terminal/console_setup_error.h"
#include "runtime/terminal/write_all.h"

namespace {

// A start-up failure before the console exists: its text alone, as the
// report of any other start-up failure looks.
void reportStartupFailure(std::string_view text) {
  const std::string line = "\r\n" + std::string(text) + "\r\n";
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line.data(), line.size());
}

int run() {
  char workingDirectory[PATH_MAX];
  if (getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    reportStartupFailure("Error during run-time initialization");
    return 0;
  }
  tagsmith::Notices notices;
  int status = 0;
  {
    tagsmith::ConsoleHost host;
    tagsmith::PosixFileSystem fileSystem;
    const tagsmith::DriveTable drives =
        tagsmith::DriveTable::fromEnvironment(workingDirectory, std::getenv, fileSystem);
    status = tagsmith::runProgram(
        {fileSystem, drives, host.display(), host.keyboard(), host.clock()}, notices);
  }
  // The screen has been given back: nothing reaches standard error while
  // the run has it.
  tagsmith::writeAll(STDERR_FILENO, notices.text());
  return status;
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
