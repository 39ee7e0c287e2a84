#include "job/command/command_line.h"

#include "runtime/base/notices.h"

namespace tagsmith {

CommandLine readCommandLine(std::span<const char* const> arguments) {
  CommandLine line;
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      line.action = CommandLine::Action::help;
      return line;
    }
    if (argument == "--version" || argument == "-V") {
      line.action = CommandLine::Action::version;
      return line;
    }
    if (argument == "--batch") {
      line.batch = true;
    } else if (argument == "--dry-run") {
      line.dryRun = true;
    } else if (argument == "--keep-going" || argument == "-k") {
      line.keepGoing = true;
    } else {
      line.action = CommandLine::Action::refuse;
      line.refused = argument;
      return line;
    }
  }
  return line;
}

std::string usageText() {
  return R"(Usage: tagsmith [--batch] [--dry-run] [--keep-going]
       tagsmith --help | --version

Run in the directory of a Maximus board's upload log, ul.log.  For every
new line of the log it writes "Uploader: NAME on DATE" at the head of the
uploaded file's description in that directory's files.bbs, marks the line
with a "*" and rotates the log, keeping the previous one as tgs.old.  Any
key ends a pause early.

The log names files by DOS paths.  Each drive letter is a host directory,
given by TAGSMITH_DRIVE_<LETTER>; Z: is / unless set.  For example
  cd /srv/bbs
  TAGSMITH_DRIVE_C=/srv/bbs TAGSMITH_DRIVE_D=/srv/bbs/files tagsmith --dry-run

Options:
  --batch        for after-upload hooks, cron and services: no screen, no
                 pauses and no key wait; one line per upload tagged and a
                 summary on standard output; exit status 0 done, 1
                 stopped on a fatal report, 3 the board busy with another
                 run, 4 lines left by --keep-going
  --dry-run      run over the board in memory and touch nothing; then
                 print on standard output a unified diff of every file the
                 run would change, and nothing else (the screen goes to
                 the terminal); exit status 1 when the diff cannot be
                 written
  -k, --keep-going
                 leave a log line that cannot be done (a malformed line,
                 a missing area or list, a list another process keeps
                 open) unmarked for the next run, name it on standard
                 error, and go on with the next line
  -h, --help     print this help and exit
  -V, --version  print the version and exit

The manual: man tagsmith
)";
}

std::string versionText() {
  return "tagsmith " TAGSMITH_VERSION "\n";
}

std::string refusalText(std::string_view argument) {
  return "tagsmith: unknown argument '" + escapedForTerminal(argument) +
         "'\nTry 'tagsmith --help'.\n";
}

}  // namespace tagsmith
