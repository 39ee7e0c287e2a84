#include "job/program.h"

#include "job/job.h"
#include "job/pass/run_job.h"
#include "runtime/channels/board_user.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/directory_locks.h"
#include "runtime/console/console.h"
#include "runtime/console/unattended_keyboard.h"
#include "runtime/trap/error_notice.h"
#include "runtime/trap/error_trap.h"

namespace tagsmith {

int runProgram(const ProgramHost& host, Notices& notices) {
  UnattendedKeyboard unattended(host.keyboard);
  Console console(host.display, host.batch ? unattended : host.keyboard, host.clock);
  Channels channels(host.fileSystem, host.drives, notices, host.channelBlock);
  // The screen is brought up to date before the disk may keep the run
  // waiting, so what it shows is never older than the wait.
  DirectoryLocks locks(host.fileSystem, host.drives, notices);
  BoardUser boardUser(host.fileSystem, host.drives, notices);
  channels.setBeforeWaiting([&console] { console.flush(); });
  locks.setBeforeWaiting([&console] { console.flush(); });
  channels.syncThroughLocks(locks);
  ErrorTrap trap(channels, locks, console);
  RunEvents events(host.eventLines, channels, host.clock);
  Job job{trap, channels, locks, boardUser, console, notices, events};
  job.keepGoing = host.keepGoing;
  try {
    runJob(job, trap);
  } catch (const ProgramEnded&) {
  }
  for (const RunError& report : trap.reports()) {
    noteError(notices, report);
    events.stopped(fatalReportText(report));
  }
  events.summary(job.logLineNumber, job.linesLeft);
  if (!host.batch) return doneStatus;
  if (job.boardBusy) return busyStatus;
  if (!trap.reports().empty()) return stoppedStatus;
  return job.linesLeft > 0 ? leftStatus : doneStatus;
}

}  // namespace tagsmith
