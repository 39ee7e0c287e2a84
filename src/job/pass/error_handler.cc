#include "job/pass/error_handler.h"

#include <string>

#include "job/list/file_list_recovery.h"
#include "job/pass/left_lines.h"
#include "job/screens/print_in_colour.h"
#include "job/vocabulary.h"
#include "runtime/trap/error_notice.h"

namespace tagsmith {

void onRunError(Job& job, ErrorTrap& trap) {
  Statements& run = job.run;
  Console& console = job.console;
  run.statement([&] { job.trappedNumber = trap.errorNumber(); });
  if (run.condition([&] { return job.trappedNumber == ErrorNumber::fileNotFound; })) {
    // The warning reads the same for every missing file; the notice names
    // the one that was missing.
    run.statement([&] { noteError(job.notices, trap.handledError()); });
    printInColour(job, colour::lightRed, "Filesa.bbs not found. No backup has been made.");
    printInColour(job, colour::brightWhite, "Check your files.bbs directories.");
    for (int bell = 0; bell < 4; ++bell) run.statement([&] { console.beep(); });
    trap.resumeNext();
  }
  if (run.condition([&] {
        return job.trappedNumber == ErrorNumber::fileAlreadyExists &&
               job.pendingRename == PendingRename::log;
      })) {
    run.statement([&] { job.logTargetExisted = true; });
    trap.resumeNext();
  }
  // Only the file-list rename recovers this way: a log rename whose target
  // exists would otherwise delete the last upload's file list and then meet
  // the same target again.
  if (run.condition([&] {
        return job.trappedNumber == ErrorNumber::fileAlreadyExists &&
               job.pendingRename == PendingRename::fileList;
      })) {
    printInColour(job, colour::lightGreen, "    Writing a new files.bbs");
    makeWayForNewList(job);
    trap.resumeFailing();
  }
  if (run.condition([&] { return job.lineBeingParsed != 0; })) {
    run.statement([&] {
      job.notices.add(job.channels.hostPathOf(fileName::uploadLog),
                      "line " + std::to_string(job.lineBeingParsed) +
                          " is not an upload line: " + std::string(job.logLine.bytes()));
    });
  }
  if (run.condition([&] { return mayLeaveLine(job, trap.handledError()); })) {
    run.statement([&] {
      noteError(job.notices, trap.handledError());
      job.lineLeftFor = trap.handledError().number;
    });
    trap.leaveAttempt();
  }
  trap.removeTrap();
}

}  // namespace tagsmith
