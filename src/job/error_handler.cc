#include "job/error_handler.h"

#include <string>

#include "job/file_list_recovery.h"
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
    run.statement([&] { console.setForeground(12); });
    run.statement([&] { console.printLine("Filesa.bbs not found. No backup has been made."); });
    run.statement([&] { console.setForeground(15); });
    run.statement([&] { console.printLine("Check your files.bbs directories."); });
    for (int bell = 0; bell < 4; ++bell) run.statement([&] { console.beep(); });
    trap.resumeNext();
  }
  if (run.condition(
          [&] { return job.trappedNumber == ErrorNumber::fileAlreadyExists && job.renamingLog; })) {
    run.statement([&] { job.logTargetExisted = true; });
    trap.resumeNext();
  }
  // Only the file-list rename recovers this way: a log rename whose target
  // exists would otherwise delete the last upload's file list and then meet
  // the same target again.
  if (run.condition([&] {
        return job.trappedNumber == ErrorNumber::fileAlreadyExists && job.replacingFileList;
      })) {
    run.statement([&] { console.setForeground(10); });
    run.statement([&] { console.printLine("    Writing a new files.bbs"); });
    makeWayForNewList(job);
    trap.resumeFailing();
  }
  if (run.condition([&] { return job.lineBeingParsed != 0; })) {
    run.statement([&] {
      job.notices.add(job.channels.hostPathOf("ul.log"),
                      "line " + std::to_string(job.lineBeingParsed) +
                          " is not an upload line: " + std::string(job.logLine.bytes()));
    });
  }
  trap.removeTrap();
}

}  // namespace tagsmith
