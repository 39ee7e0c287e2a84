#include "job/upload_pass.h"

#include "job/file_list.h"
#include "job/held_lines.h"
#include "job/log_rotation.h"
#include "job/parse_upload_line.h"
#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

const Text ruleLine =
    "--------------------------------------------------------------------------------";

// A blank line is no upload: it is carried into the new log as it is, like
// a processed line, so that a stray line end in the log never stops a run.
bool isNewLine(const Job& job) {
  return !isMarked(job.logLine) && !isBlank(job.logLine);
}

// A new last line without a line end may be one the board is still
// writing.  The pass leaves it in the log, which becomes the backup; the
// rotation carries it once it is finished, or the next run does, which
// takes it as it then is.
bool isUnfinishedLastLine(Job& job) {
  return isNewLine(job) && !job.channels.lineEnded(1);
}

// With its "*" the line must still be one the next run can read; a longer
// one is refused before any file list changes.
void refuseUnmarkable(const Text& line) {
  if (textLength(line) >= Channels::longestLine) raiseError(ErrorNumber::illegalFunctionCall);
}

// The channel that holds the temporary log for the whole pass.  Channel 2
// must stay free: the file-list copy opens the old list there, and after a
// missing list the handler's way on depends on the end test of a free
// channel 2.
constexpr int temporaryLogChannel = 4;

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
    if (!channels.isOpen(temporaryLogChannel)) {
      channels.openForAppend("tgs.log", temporaryLogChannel, channels.lineEndOf(1));
    }
  });
  if (markAsProcessed) run.statement([&] { job.logLine = Text("*") + job.logLine; });
  run.statement([&] { channels.writeLine(temporaryLogChannel, job.logLine); });
}

}  // namespace

void runUploadPass(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Console& console = job.console;
  const auto echo = [&](const Text& line) { console.printLine(line); };

  recoverInterruptedRun(job);
  run.statement([&] { channels.openForAppend("tgs.old", 1); });
  run.statement([&] { channels.closeChannel(1); });
  run.statement([&] { console.setForeground(14); });
  run.statement([&] { console.printLine("    Deletion of tgs.old"); });
  carryBackupLines(job);
  run.statement([&] { channels.deleteFile("tgs.old"); });
  run.statement([&] { console.setForeground(12); });
  run.statement([&] { console.printLine("    Examining ul.log for new uploads"); });
  run.statement([&] { console.setForeground(9); });
  run.statement([&] { console.printLine(ruleLine); });
  run.statement([&] { channels.openForInput("ul.log", 1); });

  while (run.condition([&] { return !channels.atEndOfFile(1); })) {
    run.statement([&] {
      channels.readLine(1, job.logLine);
      ++job.logLineNumber;
    });
    if (run.condition([&] { return isUnfinishedLastLine(job); })) break;

    if (run.condition([&] { return isNewLine(job); })) {
      run.statement([&] { console.printLine(""); });
      run.statement([&] { console.setForeground(15); });
      run.statement([&] { console.printLine("    Found a new upload..."); });
      run.statement([&] {
        job.lineBeingParsed = job.logLineNumber;
        refuseUnmarkable(job.logLine);
      });
      parseUploadLine(job.logLine, job.record, run, echo);
      run.statement([&] { job.lineBeingParsed = 0; });
    } else {
      run.statement([&] { console.setForeground(12); });
      run.statement([&] { console.printText("."); });
    }

    if (run.condition([&] { return isNewLine(job); })) copyFileList(job);

    if (run.condition([&] { return isNewLine(job); })) {
      replaceFileList(job);
      appendToTemporaryLog(job, true);
    } else {
      appendToTemporaryLog(job, false);
    }
  }

  run.statement([&] { channels.closeChannel(temporaryLogChannel); });
  run.statement([&] { channels.closeChannel(1); });
  run.statement([&] { console.setForeground(12); });
  run.statement([&] { console.printLine("    Creating updated ul.log and backup tgs.old"); });
  rotateLogs(job);
  run.statement([&] { console.printLine(""); });
  run.statement([&] { console.printLine(""); });
  run.statement([&] { console.setForeground(9); });
  run.statement([&] { console.printLine(ruleLine); });
  run.statement([&] { console.setForeground(10); });
  run.statement([&] {
    console.printLine("    All done.... files.bbs's are updated and ul.log is adjusted...");
  });
  run.statement([&] { console.printLine(""); });
}

}  // namespace tagsmith
