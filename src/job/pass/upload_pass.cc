#include "job/pass/upload_pass.h"

#include "job/list/file_list.h"
#include "job/list/shared_names.h"
#include "job/log/log_lines.h"
#include "job/log/log_rotation.h"
#include "job/pass/left_lines.h"
#include "job/pass/list_lock_scope.h"
#include "job/pass/parse_upload_line.h"
#include "job/screens/print_in_colour.h"
#include "job/vocabulary.h"
#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

const Text ruleLine =
    "--------------------------------------------------------------------------------";

// A new last line without a line end may be one the board is still
// writing: it is handled when no process has the log open for writing,
// else the pass leaves it, and the rotation carries it into the new log
// as it then is, for the next run.  The log is only looked at: a hold
// kept through the upload's copy would keep the board waiting to log.
bool isLineStillWritten(Job& job) {
  return isNewUpload(job.logLine) && !job.channels.lineEnded(channel::uploadLog) &&
         !job.channels.noWriterHasItOpen(channel::uploadLog);
}

// With its "*" the line must still be one the next run can read; a longer
// one is refused before any file list changes.
void refuseUnmarkable(const Text& line) {
  if (textLength(line) >= Channels::longestLine) raiseError(ErrorNumber::illegalFunctionCall);
}

// One line into the temporary log, which stays open for the pass and is
// written in blocks.  A pass cut short leaves a marked beginning of the
// upload log, which the next run drops before it redoes the pass; an upload
// tagged already is not tagged again then.  The log is opened at its first
// line, with the upload log's line ends known by then.  A new line gets its
// "*" before the write.
void appendToTemporaryLog(Job& job, bool markAsProcessed) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] {
    if (!channels.isOpen(channel::passLog)) {
      channels.openForAppend(fileName::temporaryLog, channel::passLog,
                             channels.lineEndOf(channel::uploadLog));
    }
  });
  if (markAsProcessed) run.statement([&] { job.logLine = markedLine(job.logLine); });
  run.statement([&] { channels.writeLine(channel::passLog, job.logLine); });
}

// The three steps of one log line.  The line is tested before each of
// them, each test a statement of its own under the trap, rather than once
// around all three: a step the handler resumes after ends there, and the
// next step still runs for the line, or not, by its own test.
void handleLine(Job& job) {
  Statements& run = job.run;
  Console& console = job.console;
  const auto echo = [&](const Text& line) { console.printLine(line); };
  if (run.condition([&] { return isNewUpload(job.logLine); })) {
    run.statement([&] {
      job.replacement = ListReplacement{};
      job.lineInProgress = true;
    });
    run.statement([&] { console.printLine(""); });
    printInColour(job, colour::brightWhite, "    Found a new upload...");
    run.statement([&] {
      job.lineBeingParsed = job.logLineNumber;
      refuseUnmarkable(job.logLine);
    });
    parseUploadLine(job.logLine, job.record, run, echo);
    run.statement([&] { job.lineBeingParsed = 0; });
  } else {
    run.statement([&] { console.setForeground(colour::lightRed); });
    run.statement([&] { console.printText("."); });
  }

  if (run.condition([&] { return isNewUpload(job.logLine); })) copyFileList(job);

  if (run.condition([&] { return isNewUpload(job.logLine); })) {
    replaceFileList(job);
    run.statement([&] { job.lineInProgress = false; });
    appendToTemporaryLog(job, true);
  } else {
    appendToTemporaryLog(job, false);
  }
}

}  // namespace

void runUploadPass(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Console& console = job.console;

  recoverInterruptedRun(job);
  // The backup is made only to be deleted: the open creates it when it is
  // missing, so the deletion that follows never warns "File not found".
  // Nothing of it is carried: the rotation that made it carried every
  // line the board wrote into it, with other writers held off.
  run.statement([&] { channels.openForAppend(fileName::logBackup, channel::uploadLog); });
  run.statement([&] { channels.closeChannel(channel::uploadLog); });
  printInColour(job, colour::yellow, "    Deletion of tgs.old");
  run.statement([&] { channels.deleteFile(fileName::logBackup); });
  printInColour(job, colour::lightRed, "    Examining ul.log for new uploads");
  printInColour(job, colour::lightBlue, ruleLine);
  // The log is watched as it is read: one emptied and written anew while
  // the pass reads it (a rotation by copying and emptying, `> ul.log`)
  // stops the pass before it reads the middle of a line as a line, and the
  // rotation replaces no log that is not as the pass read it.
  run.statement([&] {
    channels.openForInput(fileName::uploadLog, channel::uploadLog);
    channels.watchForChanges(channel::uploadLog);
    channels.refuseRewrites(channel::uploadLog);
  });
  tellOtherNamesOfLog(job);

  while (run.condition([&] { return !channels.atEndOfFile(channel::uploadLog); })) {
    run.statement([&] {
      channels.readLine(channel::uploadLog, job.logLine);
      ++job.logLineNumber;
    });
    if (run.condition([&] { return isLineStillWritten(job); })) break;
    const ListLockScope lock(job);
    if (!run.attempt([&] { handleLine(job); })) {
      leaveLine(job);
      appendToTemporaryLog(job, false);
    }
    run.statement([&] {
      job.logHandled = channels.readOffset(channel::uploadLog);
      job.lastLineOpen = !channels.lineEnded(channel::uploadLog);
    });
  }

  // The upload log stays open for the rotation: the file it renames and
  // carries late lines from is the one the pass read.
  run.statement([&] { channels.closeChannel(channel::passLog); });
  printInColour(job, colour::lightRed, "    Creating updated ul.log and backup tgs.old");
  rotateLogs(job);
  run.statement([&] { console.printLine(""); });
  run.statement([&] { console.printLine(""); });
  printInColour(job, colour::lightBlue, ruleLine);
  printInColour(job, colour::lightGreen,
                "    All done.... files.bbs's are updated and ul.log is adjusted...");
  run.statement([&] { console.printLine(""); });
}

}  // namespace tagsmith
