#include "job/log_rotation.h"

namespace tagsmith {
namespace {

const Text uploadLog = "ul.log";
const Text temporaryLog = "tgs.log";
const Text logBackup = "tgs.old";
const Text setAside = "tgs.new";

bool isMarked(const Text& line) {
  return leftPart(line, 1) == Text("*");
}
Text marked(const Text& line) {
  return isMarked(line) ? line : Text("*") + line;
}
bool beginsWith(const Text& whole, const Text& start) {
  return leftPart(whole, textLength(start)) == start;
}

// The temporary log is stale when its lines are the marked lines of the
// upload log's beginning: the pass that wrote them was cut short, and the
// upload log still holds every one of them.  Its last line may be torn.
bool temporaryLogIsStale(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text ours;
  Text theirs;
  bool stale = false;
  run.statement([&] { channels.openForInput(temporaryLog, 2); });
  run.statement([&] { channels.openForInput(uploadLog, 3); });
  for (;;) {
    if (run.condition([&] { return channels.atEndOfFile(2); })) {
      stale = true;
      break;
    }
    run.statement([&] { channels.readLine(2, ours); });
    if (run.condition([&] { return channels.atEndOfFile(3); })) break;
    run.statement([&] { channels.readLine(3, theirs); });
    if (run.condition([&] { return ours == marked(theirs); })) continue;
    stale = run.condition([&] { return channels.atEndOfFile(2); }) &&
            run.condition([&] { return beginsWith(marked(theirs), ours); });
    break;
  }
  run.statement([&] { channels.closeChannel(3); });
  run.statement([&] { channels.closeChannel(2); });
  return stale;
}

// Appends the lines of `source` after its first `skip` to the temporary log.
void appendLines(Job& job, const Text& source, long skip) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text line;
  run.statement([&] { channels.openForInput(source, 3); });
  for (long n = 0; n < skip && run.condition([&] { return !channels.atEndOfFile(3); }); ++n) {
    run.statement([&] { channels.readLine(3, line); });
  }
  if (run.condition([&] { return !channels.atEndOfFile(3); })) {
    run.statement([&] { channels.openForAppend(temporaryLog, 2, channels.lineEndOf(3)); });
    while (run.condition([&] { return !channels.atEndOfFile(3); })) {
      run.statement([&] {
        channels.readLine(3, line);
        channels.writeLine(2, line);
      });
    }
    run.statement([&] { channels.syncChannel(2); });
    run.statement([&] { channels.closeChannel(2); });
  }
  run.statement([&] { channels.closeChannel(3); });
}

// How the temporary log stands against the backup it was made from.
struct Comparison {
  bool fromBackup = false;   // its marked lines are the backup's first ones
  long backupLinesHeld = 0;  // backup lines it holds, marked or carried
  long otherLines = 0;       // lines after those: taken from "tgs.new"
};

Comparison compareWithBackup(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Comparison result;
  if (!run.condition([&] { return channels.exists(logBackup); })) return result;
  Text ours;
  Text theirs;
  bool backupEnded = false;
  result.fromBackup = true;
  if (run.condition([&] { return channels.exists(temporaryLog); })) {
    run.statement([&] { channels.openForInput(temporaryLog, 2); });
    run.statement([&] { channels.openForInput(logBackup, 3); });
    while (run.condition([&] { return !channels.atEndOfFile(2); })) {
      run.statement([&] { channels.readLine(2, ours); });
      if (result.otherLines > 0 || backupEnded) {
        ++result.otherLines;
        continue;
      }
      backupEnded = run.condition([&] { return channels.atEndOfFile(3); });
      if (!backupEnded) run.statement([&] { channels.readLine(3, theirs); });
      if (!backupEnded && run.condition([&] { return ours == theirs || ours == marked(theirs); })) {
        ++result.backupLinesHeld;
      } else if (run.condition([&] { return isMarked(ours); })) {
        // A marked line the backup does not hold: this log was not made
        // from it, and nothing of the backup may be carried.
        result.fromBackup = false;
        break;
      } else {
        ++result.otherLines;
      }
    }
    run.statement([&] { channels.closeChannel(3); });
    run.statement([&] { channels.closeChannel(2); });
  }
  // Lines of a new upload log already follow the carried ones: the carrying
  // was finished before they were taken.
  if (result.otherLines > 0) result.backupLinesHeld = -1;
  return result;
}

// The temporary log's lines and its name both reach the disk before the
// upload log gives up its own name.  A pass that read no line made no
// temporary log; an empty one is made, so that lines carried into it later
// are never in a file the disk does not know of yet.
void syncTemporaryLog(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForAppend(temporaryLog, 2); });
  run.statement([&] { channels.syncChannel(2); });
  run.statement([&] { channels.closeChannel(2); });
  run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
}

bool holdsLines(Job& job, const Text& name) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(name, 3); });
  const bool holds = run.condition([&] { return !channels.atEndOfFile(3); });
  run.statement([&] { channels.closeChannel(3); });
  return holds;
}

// Takes the set-aside lines of a new upload log into the temporary log,
// skipping those it holds already, then drops the set-aside file.
void takeSetAsideLines(Job& job, long alreadyHeld) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(setAside); })) return;
  appendLines(job, setAside, alreadyHeld);
  run.statement([&] { channels.dropFile(setAside); });
  run.statement([&] { channels.syncDirectoryOf(setAside); });
}

// The temporary log becomes the upload log.  When the board has started a
// new upload log meanwhile, that log is set aside and its lines follow
// ours; this repeats until the rename finds no upload log in the way.
void installTemporaryLog(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  for (;;) {
    job.logTargetExisted = false;
    run.statement([&] {
      job.renamingLog = true;
      channels.renameFile(temporaryLog, uploadLog);
      job.renamingLog = false;
    });
    job.renamingLog = false;
    if (!job.logTargetExisted) break;
    run.statement([&] { channels.renameFile(uploadLog, setAside); });
    run.statement([&] { channels.syncDirectoryOf(setAside); });
    takeSetAsideLines(job, 0);
  }
  run.statement([&] { channels.syncDirectoryOf(uploadLog); });
}

// Carries the backup's late lines, takes set-aside lines, and installs.  A
// temporary log that is still empty then is dropped: the log read had no
// line and none came later.  At the end of a pass the rename is tried all
// the same, and its "File not found" warns, as a run over an empty log
// always has.
void finishRotation(Job& job, bool endOfPass) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (run.condition([&] { return channels.exists(temporaryLog); })) {
    run.statement([&] { channels.dropPartialLastLine(temporaryLog); });
  }
  const Comparison comparison = compareWithBackup(job);
  if (comparison.fromBackup && comparison.backupLinesHeld >= 0) {
    appendLines(job, logBackup, comparison.backupLinesHeld);
  }
  syncTemporaryLog(job);
  takeSetAsideLines(job, comparison.otherLines);
  if (!holdsLines(job, temporaryLog)) {
    run.statement([&] { channels.dropFile(temporaryLog); });
    run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
    if (endOfPass) run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
    return;
  }
  installTemporaryLog(job);
}

}  // namespace

void recoverInterruptedRun(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(temporaryLog); })) {
    // Set-aside lines without a temporary log were taken into the upload
    // log by the rename that completed the last rotation.
    if (run.condition([&] { return channels.exists(setAside); })) {
      run.statement([&] { channels.dropFile(setAside); });
    }
    return;
  }
  if (run.condition([&] { return channels.exists(uploadLog); }) && temporaryLogIsStale(job)) {
    run.statement([&] { channels.dropFile(temporaryLog); });
    return;
  }
  // What the interrupted run left is made durable before anything is built
  // on it.  Its temporary log may hold lines whose sync failed: the host
  // then counts them as written, so they are written again.  And its last
  // rename may not have reached the disk: lines are carried on the strength
  // of that rename, and if it were lost after them, the upload log would
  // come back with lines the temporary log already holds.
  run.statement([&] { channels.resyncFile(temporaryLog); });
  run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
  finishRotation(job, false);
}

void rotateLogs(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  syncTemporaryLog(job);
  run.statement([&] { channels.renameFile(uploadLog, logBackup); });
  run.statement([&] { channels.syncDirectoryOf(logBackup); });
  finishRotation(job, true);
}

}  // namespace tagsmith
