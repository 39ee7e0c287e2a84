#include "job/log_rotation.h"

#include <cstdio>

#include "job/foreign_links.h"
#include "job/held_lines.h"
#include "job/log_lines.h"
#include "job/vocabulary.h"

namespace tagsmith {
namespace {

using fileName::logBackup;
using fileName::temporaryLog;
using fileName::uploadLog;
const Text& setAside = fileName::setAsideLog;

bool beginsWith(const Text& whole, const Text& start) {
  return leftPart(whole, textLength(start)) == start;
}

// The temporary log is stale when each of its lines is the upload log's
// line at the same place, marked or as it is (a blank line is carried
// unmarked): the pass that wrote them was cut short, and the upload log
// still holds every one of them.  Its last line may be torn.
bool temporaryLogIsStale(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text ours;
  Text theirs;
  bool stale = false;
  run.statement([&] { channels.openForInput(temporaryLog, channel::rotatedLog); });
  run.statement([&] { channels.openForInput(uploadLog, channel::otherLog); });
  for (;;) {
    if (run.condition([&] { return channels.atEndOfFile(channel::rotatedLog); })) {
      stale = true;
      break;
    }
    run.statement([&] { channels.readLine(channel::rotatedLog, ours); });
    if (run.condition([&] { return channels.atEndOfFile(channel::otherLog); })) break;
    run.statement([&] { channels.readLine(channel::otherLog, theirs); });
    if (run.condition([&] { return ours == markedLine(theirs) || ours == theirs; })) continue;
    stale = run.condition([&] { return channels.atEndOfFile(channel::rotatedLog); }) &&
            run.condition(
                [&] { return beginsWith(markedLine(theirs), ours) || beginsWith(theirs, ours); });
    break;
  }
  run.statement([&] { channels.closeChannel(channel::otherLog); });
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  return stale;
}

// A new last line without a line end may be one the board is still
// writing, into a log that has just lost its name: carried now, its tail
// would be cut off into the log it was carried from.  It stays there, and
// the next run carries it whole (the backup is deleted only once all its
// lines are in the upload log).
bool isUnfinishedUpload(const Channels& channels, const Text& line) {
  return !channels.lineEnded(channel::otherLog) && !isMarked(line) && !isBlank(line);
}

// Appends the lines of `source` after its first `skip` to the temporary log.
void appendLines(Job& job, const Text& source, long skip) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text line;
  run.statement([&] { channels.openForInput(source, channel::otherLog); });
  for (long n = 0;
       n < skip && run.condition([&] { return !channels.atEndOfFile(channel::otherLog); }); ++n) {
    run.statement([&] { channels.readLine(channel::otherLog, line); });
  }
  if (run.condition([&] { return !channels.atEndOfFile(channel::otherLog); })) {
    run.statement([&] {
      channels.openForAppend(temporaryLog, channel::rotatedLog,
                             channels.lineEndOf(channel::otherLog));
    });
    while (run.condition([&] { return !channels.atEndOfFile(channel::otherLog); })) {
      run.statement([&] {
        channels.readLine(channel::otherLog, line);
        if (!isUnfinishedUpload(channels, line)) channels.writeLine(channel::rotatedLog, line);
      });
    }
    run.statement([&] { channels.syncChannel(channel::rotatedLog); });
    run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  }
  run.statement([&] { channels.closeChannel(channel::otherLog); });
}

// How the temporary log stands against the backup it was made from.
struct Comparison {
  bool fromBackup = false;        // its marked lines are the backup's first ones
  long backupLinesHeld = 0;       // backup lines it holds, marked or carried
  long otherLines = 0;            // lines after those: taken from "tgs.new"
  bool startsWithBackup = false;  // its first line is the backup's first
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
    run.statement([&] { channels.openForInput(temporaryLog, channel::rotatedLog); });
    run.statement([&] { channels.openForInput(logBackup, channel::otherLog); });
    while (run.condition([&] { return !channels.atEndOfFile(channel::rotatedLog); })) {
      run.statement([&] { channels.readLine(channel::rotatedLog, ours); });
      if (result.otherLines > 0 || backupEnded) {
        ++result.otherLines;
        continue;
      }
      backupEnded = run.condition([&] { return channels.atEndOfFile(channel::otherLog); });
      if (!backupEnded) run.statement([&] { channels.readLine(channel::otherLog, theirs); });
      if (!backupEnded &&
          run.condition([&] { return ours == theirs || ours == markedLine(theirs); })) {
        if (result.backupLinesHeld == 0 && result.otherLines == 0) result.startsWithBackup = true;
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
    run.statement([&] { channels.closeChannel(channel::otherLog); });
    run.statement([&] { channels.closeChannel(channel::rotatedLog); });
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
void syncTemporaryLog(Job& job, bool keepLogAttributes = false) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForAppend(temporaryLog, channel::rotatedLog); });
  // The new upload log is the board's as the old one was: its group and
  // mode, so the board can still append to it, and its owner where the
  // host allows, before its first sync.
  if (keepLogAttributes) {
    run.statement([&] { channels.keepAttributesOf(channel::rotatedLog, uploadLog); });
  }
  run.statement([&] { channels.syncChannel(channel::rotatedLog); });
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
}

bool holdsLines(Job& job, const Text& name) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(name, channel::otherLog); });
  const bool holds = run.condition([&] { return !channels.atEndOfFile(channel::otherLog); });
  run.statement([&] { channels.closeChannel(channel::otherLog); });
  return holds;
}

// Takes the set-aside lines into the temporary log, leaving out those it
// holds already (an interrupted take, or lines carried there before), then
// drops the set-aside file.  The board started that log while the upload
// log had no name, and may still be writing to it.
void takeSetAsideLines(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(setAside); })) return;
  HeldLines held;
  addLinesOf(job, temporaryLog, channel::rotatedLog, held);
  takeLinesNotHeld(job, setAside, held, temporaryLog);
}

// The temporary log becomes the upload log.  When the board has started a
// new upload log meanwhile, that log is set aside and its lines follow
// ours; this repeats until the rename finds no upload log in the way.
void installTemporaryLog(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  for (;;) {
    job.logTargetExisted = false;
    {
      const PendingRenameScope renaming(job.pendingRename, PendingRename::log);
      run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
    }
    if (!job.logTargetExisted) break;
    run.statement([&] { channels.renameFile(uploadLog, setAside); });
    run.statement([&] { channels.syncDirectoryOf(setAside); });
    takeSetAsideLines(job);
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
  takeSetAsideLines(job);
  if (!holdsLines(job, temporaryLog)) {
    run.statement([&] { channels.dropFile(temporaryLog); });
    run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
    if (endOfPass) run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
    return;
  }
  installTemporaryLog(job);
}

// A temporary log is the finished one of a rotation cut short when the
// backup it was made from is there, not yet all in the upload log, and it
// begins with the backup's lines.  A log that only looks like one (every
// line before the end marked) is not enough: lines carried unmarked would
// then make a stale log finished, and the upload log would follow itself.
bool isUnfinishedRotation(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(logBackup); })) return false;
  HeldLines held;
  addLinesOf(job, uploadLog, channel::rotatedLog, held);
  if (holdsAllOf(job, logBackup, held)) return false;
  const Comparison comparison = compareWithBackup(job);
  return comparison.fromBackup && comparison.startsWithBackup;
}

// A temporary log that is neither stale nor finished came from elsewhere:
// merged, its lines would be taken twice or out of place, and deleted they
// could be the only copy.  It is kept under the first free name tgs.NNN and
// the sysop is told.
void keepStrayLogAside(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text keptAs;
  for (int number = 1; number <= 999; ++number) {
    char name[8];
    std::snprintf(name, sizeof name, "tgs.%03d", number);
    keptAs = name;
    // Any entry takes the name, a link that leads nowhere too: the rename
    // never replaces what is there.
    if (run.condition([&] { return channels.entryKind(keptAs) == HostKind::missing; })) break;
  }
  run.statement([&] { channels.renameFile(temporaryLog, keptAs); });
  run.statement([&] { channels.syncDirectoryOf(keptAs); });
  run.statement([&] {
    job.notices.add(channels.hostPathOf(keptAs),
                    "a tgs.log this program did not leave, kept under this name and not merged");
  });
}

}  // namespace

void recoverInterruptedRun(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  refuseLinkedUploadLog(job);
  // The backup is what the upload log was, and that is never a link here:
  // a link under any of these names is none of this program's work.
  for (const Text& name : {temporaryLog, setAside, logBackup}) dropForeignLink(job, name);
  if (!run.condition([&] { return channels.exists(temporaryLog); })) {
    // Set-aside lines without a temporary log were taken into the upload
    // log by the rename that completed the last rotation; a board that
    // still had the set-aside log open may have added lines since, which
    // this run's rotation takes.
    if (run.condition([&] { return channels.exists(setAside); })) {
      HeldLines held;
      addLinesOf(job, uploadLog, channel::rotatedLog, held);
      if (holdsAllOf(job, setAside, held)) run.statement([&] { channels.dropFile(setAside); });
    }
    return;
  }
  if (!holdsLines(job, temporaryLog) ||
      (run.condition([&] { return channels.exists(uploadLog); }) && temporaryLogIsStale(job))) {
    run.statement([&] { channels.dropFile(temporaryLog); });
    return;
  }
  if (!isUnfinishedRotation(job)) {
    keepStrayLogAside(job);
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

void carryBackupLines(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(logBackup); })) return;
  if (!holdsLines(job, logBackup)) return;
  HeldLines held;
  addLinesOf(job, uploadLog, channel::rotatedLog, held);
  if (holdsAllOf(job, logBackup, held)) return;
  addLinesOf(job, setAside, channel::rotatedLog, held);
  carryLinesNotHeld(job, logBackup, held, setAside);
}

void rotateLogs(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  syncTemporaryLog(job, true);
  run.statement([&] { channels.renameFile(uploadLog, logBackup); });
  run.statement([&] { channels.syncDirectoryOf(logBackup); });
  finishRotation(job, true);
}

}  // namespace tagsmith
