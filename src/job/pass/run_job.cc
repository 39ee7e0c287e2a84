#include "job/pass/run_job.h"

#include "job/pass/error_handler.h"
#include "job/pass/upload_pass.h"
#include "job/screens/screens.h"
#include "job/vocabulary.h"

namespace tagsmith {

namespace {

// Two runs on one board would take the same log lines and lists; the lock
// holds for the whole run and goes with the process, however it ends.
bool takeTheBoard(Job& job) {
  job.run.statement([&] {
    job.boardBusy = !job.locks.lockDirectoryOf(fileName::uploadLog, false);
    if (job.boardBusy) {
      job.notices.add(job.locks.hostDirectoryOf(fileName::uploadLog),
                      "the board is busy with another run; this run touched no file");
    }
  });
  return !job.boardBusy;
}

}  // namespace

void runJob(Job& job, ErrorTrap& trap) {
  job.run.statement([&] { trap.installTrap([&] { onRunError(job, trap); }); });
  // Run as root, the whole run is the board's own user's: a log line can
  // then never steer it to a file that user could not write, and every
  // file it creates belongs to the board.
  job.run.statement([&] { job.boardUser.becomeOwnerOfDirectoryOf(fileName::uploadLog); });
  if (!takeTheBoard(job)) trap.endRun();
  showOpeningScreen(job);
  runUploadPass(job);
  showClosingScreen(job);
  trap.endRun();
}

}  // namespace tagsmith
