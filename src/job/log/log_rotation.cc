#include "job/log/log_rotation.h"

#include <string>

#include "job/log/late_backup.h"
#include "job/log/stray_logs.h"
#include "job/recovery/foreign_links.h"
#include "job/recovery/run_record.h"
#include "job/vocabulary.h"

namespace tagsmith {
namespace {

using fileName::logBackup;
using fileName::logRecord;
using fileName::temporaryLog;
using fileName::uploadLog;
const Text& setAside = fileName::setAsideLog;

// While the rotation goes on, the old log stays open on the pass's
// channel and a log the board started on the other one.
constexpr ChannelNumber oldLogChannel = channel::uploadLog;
constexpr ChannelNumber startedLogChannel = channel::otherLog;

RunRecord entryOf(const LogRotation& rotation) {
  RunRecord entry(recordKind::log);
  entry.set("temporary", rotation.temporaryLog);
  entry.set("temporarylength", rotation.temporaryLength);
  entry.set("old", rotation.oldLog);
  entry.set("oldread", rotation.oldRead);
  entry.set("started", rotation.startedLog);
  entry.set("startedread", rotation.startedRead);
  entry.set("ended", std::uint64_t{rotation.carriedLineEnded});
  return entry;
}

LogRotation rotationOf(const RunRecord& entry) {
  return {entry.number("temporary"), entry.length("temporarylength"), entry.number("old"),
          entry.length("oldread"),   entry.number("started"),         entry.length("startedread"),
          entry.number("ended") != 0};
}

void writeRotationRecord(Job& job) {
  RunRecord entry;
  job.run.statement([&] { entry = entryOf(job.rotation); });
  writeRecord(job, logRecord, entry);
}

// The temporary log holds, after its recorded length, what the old log
// and the log the board started hold past their recorded offsets: carried
// afresh each time from the same offsets, so that a carrying done again
// after an interruption, or after a writer added more, carries each byte
// once.
void settle(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] {
    const LogRotation& rotation = job.rotation;
    LogRotation& settled = job.settled;
    settled = rotation;
    if (channels.isOpen(oldLogChannel)) {
      settled.oldRead = channels.carryBytes(oldLogChannel, rotation.oldRead, temporaryLog,
                                            settled.temporaryLength);
      settled.temporaryLength += settled.oldRead - rotation.oldRead;
    }
    if (channels.isOpen(startedLogChannel)) {
      settled.startedRead = channels.carryBytes(startedLogChannel, rotation.startedRead,
                                                temporaryLog, settled.temporaryLength);
      settled.temporaryLength += settled.startedRead - rotation.startedRead;
    }
  });
}

// Where writers cannot be held off, a last line without its line end was
// left by the pass, since nothing tells whether the board is still
// writing it, and is carried as far as it was written.  It gets its line
// end in the new log: the board's next line is appended to that log, and
// would else be joined to it.  A board that had not finished the line
// writes the rest into the old log, which the next run carries from after
// that rest (see setAsideLateBackup), and handles the line as it was
// carried.
void endCarriedLine(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const LogRotation& settled = job.settled;
  if (!run.condition([&] {
        if (settled.oldRead <= job.rotation.oldRead) return false;
        const std::string last = channels.peekBytes(oldLogChannel, settled.oldRead - 1, 1);
        return last != "\r" && last != "\n";
      })) {
    return;
  }
  run.statement([&] {
    channels.openForAppend(temporaryLog, channel::rotatedLog, channels.lineEndOf(oldLogChannel));
  });
  run.statement([&] { channels.writeLine(channel::rotatedLog, ""); });
  run.statement([&] { channels.syncChannel(channel::rotatedLog); });
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  run.statement([&] {
    job.settled.temporaryLength = channels.identityOf(temporaryLog, Presence::mayBeAbsent).size;
    job.settled.carriedLineEnded = true;
  });
}

// What the last carrying settled becomes the record's starting point:
// needed before a file the carrying reads from is deleted.
void advance(Job& job) {
  job.run.statement([&] { job.rotation = job.settled; });
  writeRotationRecord(job);
}

// Lets each writer that waits to open the file in, holds it off again
// once it is done, and carries what it wrote, until none waits.
void carryWaitingWriters(Job& job, ChannelNumber channel, bool& held) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  while (held && run.condition([&] { return channels.writerWaiting(channel); })) {
    run.statement([&] { channels.letWritersIn(channel); });
    held = run.condition([&] { return channels.holdOffWriters(channel, writers::wait); });
    settle(job);
  }
}

bool holdWriters(Job& job, ChannelNumber channel) {
  return job.run.condition([&] { return job.channels.holdOffWriters(channel, writers::wait); });
}

// The log the board started, open on its channel: its lines follow the
// temporary log's, and it is deleted once its writers are done, with the
// record telling that every byte it held is carried.
void takeStartedLog(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.markBeingReplaced(startedLogChannel); });
  bool held = holdWriters(job, startedLogChannel);
  settle(job);
  carryWaitingWriters(job, startedLogChannel, held);
  advance(job);
  run.statement([&] { channels.dropOpenFile(startedLogChannel); });
  carryWaitingWriters(job, startedLogChannel, held);
  run.statement([&] { channels.closeChannel(startedLogChannel); });
  run.statement([&] { channels.syncDirectoryOf(setAside); });
  run.statement([&] {
    job.rotation.startedLog = 0;
    job.rotation.startedRead = 0;
  });
}

// The rotation is done: the directory sync that makes the name `synced`
// durable removes the record with it, or, for a backup to be watched,
// comes before the record says so, so that the record never stops
// speaking for a rotation that might not have reached the disk.
void endRotation(Job& job, bool oldLogHeld, const Text& synced) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (run.condition([&] { return oldLogHeld || !channels.isOpen(oldLogChannel); })) {
    run.statement([&] { channels.closeChannel(oldLogChannel); });
    run.statement([&] { channels.dropFile(logRecord); });
    run.statement([&] { channels.syncDirectoryOf(synced); });
    return;
  }
  run.statement([&] { channels.syncDirectoryOf(synced); });
  recordUnguardedBackup(job, oldLogChannel);
  run.statement([&] { channels.closeChannel(oldLogChannel); });
}

// The old log has lost its name; writers that were waiting for it are
// carried, and the temporary log takes the upload log's name.  A log the
// board started meanwhile under that name is set aside and taken, until
// the rename finds the name free.  The record goes with the last
// directory sync.  A temporary log still empty then is dropped: the log
// read had no line and none came later.  At the end of a pass the rename
// is tried all the same, and its "File not found" warns, as a run over
// an empty log always has.
void finishRotation(Job& job, bool oldLogHeld, bool endOfPass) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  carryWaitingWriters(job, oldLogChannel, oldLogHeld);
  if (run.condition(
          [&] { return channels.identityOf(temporaryLog, Presence::mayBeAbsent).size == 0; })) {
    run.statement([&] { channels.dropFile(temporaryLog); });
    endRotation(job, oldLogHeld, temporaryLog);
    if (endOfPass) run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
    return;
  }
  for (;;) {
    run.statement([&] { job.logTargetExisted = false; });
    {
      const PendingRenameScope renaming(job.pendingRename, PendingRename::log);
      run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
    }
    if (!run.condition([&] { return job.logTargetExisted; })) break;
    run.statement([&] { job.rotation.startedLog = channels.identityOf(uploadLog).inode; });
    writeRotationRecord(job);
    run.statement([&] { channels.renameFile(uploadLog, setAside); });
    run.statement([&] { channels.syncDirectoryOf(setAside); });
    run.statement([&] { channels.openForInput(setAside, startedLogChannel); });
    takeStartedLog(job);
  }
  endRotation(job, oldLogHeld, uploadLog);
}

// The temporary log's lines and its name both reach the disk before the
// upload log gives up its own name.  A pass that read no line made no
// temporary log; an empty one is made, so that lines carried into it are
// never in a file the disk does not know of yet.  The new upload log is
// the board's as the old one was, before its first sync.
void syncTemporaryLog(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForAppend(temporaryLog, channel::rotatedLog); });
  run.statement([&] { channels.keepAttributesOf(channel::rotatedLog, uploadLog); });
  run.statement([&] { channels.syncChannel(channel::rotatedLog); });
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
}

// Where the late bytes begin: past the rest of a last line the pass
// handled without its line end.  End-of-file marks that end the log are no
// lines.
std::int64_t lateBytesFrom(Job& job) {
  const std::int64_t from = job.logHandled;
  const std::string ahead = job.channels.peekBytes(oldLogChannel, from, restOfLineLook);
  if (ahead.size() < restOfLineLook && ahead.find_first_not_of('\x1A') == std::string::npos) {
    return from + static_cast<std::int64_t>(ahead.size());
  }
  if (!job.lastLineOpen) return from;
  return pastRestOfLine(job, ahead, from, uploadLog);
}

// The record names the temporary log found here: the rotation had begun.
void finishRecordedRotation(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const LogRotation& rotation = job.rotation;
  if (run.condition([&] { return channels.identityOf(uploadLog).isFile(rotation.oldLog); })) {
    // The old log never lost its name: the pass is done again, and so is
    // the carrying of a late backup the rotation was to take.
    run.statement([&] { channels.dropFile(temporaryLog); });
    findLateBackup(job, rotation.startedLog, rotation.startedRead);
    if (run.condition([&] { return job.lateBackup.inode == 0; })) {
      run.statement([&] { channels.dropFile(logRecord); });
    }
    return;
  }
  bool oldLogHeld = false;
  if (run.condition([&] { return channels.identityOf(logBackup).isFile(rotation.oldLog); })) {
    run.statement([&] {
      channels.openForInput(logBackup, oldLogChannel);
      channels.markBeingReplaced(oldLogChannel);
    });
    oldLogHeld = holdWriters(job, oldLogChannel);
  }
  settle(job);
  if (run.condition([&] {
        return rotation.startedLog != 0 &&
               channels.identityOf(setAside, Presence::mayBeAbsent).isFile(rotation.startedLog);
      })) {
    run.statement([&] { channels.openForInput(setAside, startedLogChannel); });
    takeStartedLog(job);
  }
  finishRotation(job, oldLogHeld, false);
}

}  // namespace

void recoverInterruptedRun(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  refuseLinkedUploadLog(job);
  // The backup is what the upload log was, and that is never a link here:
  // a link under any of these names is none of this program's work.
  for (const Text& name : {temporaryLog, setAside, logBackup, logRecord}) {
    removeForeignName(job, name);
  }
  const std::optional<RunRecord> entry = readRecord(job, logRecord);
  const bool ofRotation = entry && entry->kind() == recordKind::log;
  if (ofRotation) run.statement([&] { job.rotation = rotationOf(*entry); });
  if (run.condition([&] {
        return ofRotation && channels.identityOf(temporaryLog, Presence::mayBeAbsent)
                                 .isFile(job.rotation.temporaryLog);
      })) {
    finishRecordedRotation(job);
    return;
  }
  // A record whose temporary log is the upload log already was left by a
  // run that had finished; any other names files that are gone, but for a
  // late backup it names.
  if (entry && entry->kind() == recordKind::backup && entry->number("old") != 0) {
    setAsideLateBackup(job, *entry);
  } else if (entry) {
    findLateBackup(job, entry->number("started"), entry->length("startedread"));
  }
  recoverWithoutRecord(job);
  if (run.condition([&] {
        return job.lateBackup.inode == 0 &&
               channels.identityOf(logRecord, Presence::mayBeAbsent).isPlainFile();
      })) {
    run.statement([&] { channels.dropFile(logRecord); });
  }
}

// The upload log must still be the file the pass read, as it read it
// (more lines after those are late lines): a log moved away, replaced by
// an editor or another tool's rotation, or written over meanwhile is left
// as it is, and the run stops before its marked copy takes that log's
// place.  What the pass made is left for the next run to keep aside.
void refuseChangedLog(Job& job) {
  Channels& channels = job.channels;
  job.run.statement([&] {
    if (channels.identityOf(uploadLog).isFile(channels.identityOfOpen(oldLogChannel).inode) &&
        channels.stillBeginsAsRead(oldLogChannel)) {
      return;
    }
    job.notices.add(channels.hostPathOf(uploadLog),
                    "moved, replaced or written over while this run read it; left as it is, "
                    "and this run stops: lines it handled that the log now holds unmarked are "
                    "handled again by the next run");
    raiseError(ErrorNumber::permissionDenied);
  });
}

void rotateLogs(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  syncTemporaryLog(job);
  const bool oldLogHeld = holdWriters(job, oldLogChannel);
  refuseChangedLog(job);
  run.statement([&] {
    LogRotation& rotation = job.rotation;
    rotation = LogRotation{};
    rotation.temporaryLog = channels.identityOf(temporaryLog, Presence::mayBeAbsent).inode;
    rotation.temporaryLength = channels.identityOf(temporaryLog, Presence::mayBeAbsent).size;
    rotation.oldLog = channels.identityOfOpen(oldLogChannel).inode;
    rotation.oldRead = lateBytesFrom(job);
    rotation.startedLog = job.lateBackup.inode;
    rotation.startedRead = job.lateBackup.from;
    channels.markBeingReplaced(oldLogChannel);
  });
  // The late lines are carried before the record is written, so that the
  // record starts from them; a run cut short before it leaves a temporary
  // log that is still the marked beginning of the upload log.
  settle(job);
  if (!oldLogHeld) endCarriedLine(job);
  advance(job);
  run.statement([&] { channels.renameFile(uploadLog, logBackup); });
  run.statement([&] { channels.syncDirectoryOf(logBackup); });
  // A late backup is taken once the old log has lost its name: a run cut
  // short before that does the pass again, and must find it still there.
  if (run.condition([&] { return job.lateBackup.inode != 0; })) {
    run.statement([&] { channels.openForInput(setAside, startedLogChannel); });
    takeStartedLog(job);
    run.statement([&] { job.lateBackup = {}; });
  }
  finishRotation(job, oldLogHeld, true);
}

}  // namespace tagsmith
