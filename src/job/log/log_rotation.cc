#include "job/log/log_rotation.h"

#include <string>

#include "job/log/log_lines.h"
#include "job/recovery/foreign_links.h"
#include "job/recovery/kept_aside.h"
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
constexpr int oldLogChannel = channel::uploadLog;
constexpr int startedLogChannel = channel::otherLog;

RunRecord entryOf(const LogRotation& rotation) {
  RunRecord entry(recordKind::log);
  entry.set("temporary", rotation.temporaryLog);
  entry.set("temporarylength", rotation.temporaryLength);
  entry.set("old", rotation.oldLog);
  entry.set("oldread", rotation.oldRead);
  entry.set("started", rotation.startedLog);
  entry.set("startedread", rotation.startedRead);
  return entry;
}

LogRotation rotationOf(const RunRecord& entry) {
  return {entry.number("temporary"), entry.length("temporarylength"), entry.number("old"),
          entry.length("oldread"),   entry.number("started"),         entry.length("startedread")};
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
// writes the rest into the old log, where it cannot be told from a line of
// its own, and the next run handles the line as it was carried.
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
void carryWaitingWriters(Job& job, int channel, bool& held) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  while (held && run.condition([&] { return channels.writerWaiting(channel); })) {
    run.statement([&] { channels.letWritersIn(channel); });
    held = run.condition([&] { return channels.holdOffWriters(channel, writers::patience); });
    settle(job);
  }
}

bool holdWriters(Job& job, int channel) {
  return job.run.condition([&] { return job.channels.holdOffWriters(channel, writers::patience); });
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
    run.statement([&] { channels.closeChannel(oldLogChannel); });
    run.statement([&] { channels.dropFile(temporaryLog); });
    run.statement([&] { channels.dropFile(logRecord); });
    run.statement([&] { channels.syncDirectoryOf(temporaryLog); });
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
  run.statement([&] { channels.closeChannel(oldLogChannel); });
  run.statement([&] { channels.dropFile(logRecord); });
  run.statement([&] { channels.syncDirectoryOf(uploadLog); });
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

// Where the late bytes begin.  A last line the pass handled without its
// line end may have had it added since: that line end, and anything the
// board wrote on that line, belong to the line handled.  End-of-file marks
// that end the log are no lines.
std::int64_t lateBytesFrom(Job& job) {
  Channels& channels = job.channels;
  std::int64_t from = job.logHandled;
  constexpr std::size_t look = 4096;
  const std::string ahead = channels.peekBytes(oldLogChannel, from, look);
  if (ahead.size() < look && ahead.find_first_not_of('\x1A') == std::string::npos) {
    return from + static_cast<std::int64_t>(ahead.size());
  }
  if (!job.lastLineOpen || ahead.empty()) return from;
  const std::size_t end = ahead.find_first_of("\r\n");
  if (end == std::string::npos) return from;
  std::size_t after = end + 1;
  if (ahead[end] == '\r' && after < ahead.size() && ahead[after] == '\n') ++after;
  if (end > 0) {
    job.notices.add(channels.hostPathOf(uploadLog),
                    "written onto its last line after that line was handled, and left out: " +
                        ahead.substr(0, end));
  }
  return from + static_cast<std::int64_t>(after);
}

// Which of two logs compared line by line may end first.
enum class Shorter { copy, original };

// Whether each line of `copy` is `original`'s line at the same place,
// marked or as it is (a blank line is carried unmarked), as far as the
// log that may be the shorter goes.  A copy that may end first may end
// in a torn line: what a power cut leaves of a pass.
bool copiesLinesOf(Job& job, const Text& copy, const Text& original, Shorter shorter) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const auto startsWith = [](const Text& whole, const Text& start) {
    return leftPart(whole, textLength(start)) == start;
  };
  Text ours;
  Text theirs;
  bool copies = false;
  run.statement([&] { channels.openForInput(copy, channel::rotatedLog); });
  run.statement([&] { channels.openForInput(original, channel::otherLog); });
  for (;;) {
    const bool copyEnded = run.condition([&] { return channels.atEndOfFile(channel::rotatedLog); });
    const bool originalEnded =
        run.condition([&] { return channels.atEndOfFile(channel::otherLog); });
    if ((shorter == Shorter::copy && copyEnded) ||
        (shorter == Shorter::original && originalEnded)) {
      copies = true;
      break;
    }
    if (copyEnded || originalEnded) break;
    run.statement([&] { channels.readLine(channel::rotatedLog, ours); });
    run.statement([&] { channels.readLine(channel::otherLog, theirs); });
    if (run.condition([&] { return ours == markedLine(theirs) || ours == theirs; })) continue;
    copies = shorter == Shorter::copy &&
             run.condition([&] { return channels.atEndOfFile(channel::rotatedLog); }) &&
             run.condition(
                 [&] { return startsWith(markedLine(theirs), ours) || startsWith(theirs, ours); });
    break;
  }
  run.statement([&] { channels.closeChannel(channel::otherLog); });
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  return copies;
}

// The program's own names may be absent by design; the upload log and the
// backup are looked for as the board's names are.
bool isThere(Job& job, const Text& name) {
  const Presence presence =
      name == uploadLog || name == logBackup ? Presence::mustExist : Presence::mayBeAbsent;
  return job.run.condition([&] { return job.channels.identityOf(name, presence).isPlainFile(); });
}

// No record speaks for the logs: only what loses nothing is done.
void recoverWithoutRecord(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (isThere(job, temporaryLog)) {
    if (run.condition(
            [&] { return channels.identityOf(temporaryLog, Presence::mayBeAbsent).size == 0; }) ||
        (isThere(job, uploadLog) && copiesLinesOf(job, temporaryLog, uploadLog, Shorter::copy))) {
      run.statement([&] { channels.dropFile(temporaryLog); });
    } else if (!isThere(job, uploadLog) && isThere(job, logBackup) &&
               copiesLinesOf(job, temporaryLog, logBackup, Shorter::original)) {
      run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
      run.statement([&] { channels.syncDirectoryOf(uploadLog); });
    } else {
      keepAside(job, temporaryLog, "tgs",
                "a tgs.log this program did not leave, kept under this name and not merged");
    }
  }
  if (isThere(job, setAside)) {
    keepAside(job, setAside, "tgs",
              "a tgs.new no record of this program names, kept under this name and not merged");
  }
}

// The record names the temporary log found here: the rotation had begun.
void finishRecordedRotation(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const LogRotation& rotation = job.rotation;
  if (run.condition([&] { return channels.identityOf(uploadLog).isFile(rotation.oldLog); })) {
    // The old log never lost its name: the pass is done again.
    run.statement([&] { channels.dropFile(temporaryLog); });
    run.statement([&] { channels.dropFile(logRecord); });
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
  const std::optional<RunRecord> entry = readRecord(job, logRecord, recordKind::log);
  if (entry) run.statement([&] { job.rotation = rotationOf(*entry); });
  if (run.condition([&] {
        return entry && channels.identityOf(temporaryLog, Presence::mayBeAbsent)
                            .isFile(job.rotation.temporaryLog);
      })) {
    finishRecordedRotation(job);
    return;
  }
  // A record whose temporary log is the upload log already was left by a
  // run that had finished; any other names files that are gone.
  recoverWithoutRecord(job);
  if (isThere(job, logRecord)) run.statement([&] { channels.dropFile(logRecord); });
}

void rotateLogs(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  syncTemporaryLog(job);
  const bool oldLogHeld = holdWriters(job, oldLogChannel);
  run.statement([&] {
    LogRotation& rotation = job.rotation;
    rotation = LogRotation{};
    rotation.temporaryLog = channels.identityOf(temporaryLog, Presence::mayBeAbsent).inode;
    rotation.temporaryLength = channels.identityOf(temporaryLog, Presence::mayBeAbsent).size;
    rotation.oldLog = channels.identityOfOpen(oldLogChannel).inode;
    rotation.oldRead = lateBytesFrom(job);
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
  finishRotation(job, oldLogHeld, true);
}

}  // namespace tagsmith
