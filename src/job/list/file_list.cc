#include "job/list/file_list.h"

#include <cstdint>
#include <string>

#include "job/list/entry_start.h"
#include "job/list/file_list_line.h"
#include "job/list/file_list_recovery.h"
#include "job/list/list_names.h"
#include "job/list/list_record.h"
#include "job/list/list_spelling.h"
#include "job/list/shared_names.h"
#include "job/recovery/run_record.h"
#include "job/screens/print_in_colour.h"
#include "job/vocabulary.h"

namespace tagsmith {

namespace {

// A list copied this often while other processes changed it under the
// copy is left as it is: the board appends an entry once per upload, so
// only a process that keeps rewriting the list gets here.
constexpr int mostCopies = 3;
// How much of the old list's start the record keeps a digest of: a list
// the board starts holds its new entries alone, and never begins with
// that much of the old list.
constexpr std::int64_t headLength = 4096;

// A line longer than a text can hold is no entry of any upload: it goes to
// the new list part by part, exactly as read.
void copyOverlongLine(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  do {
    run.statement([&] { channels.writeText(channel::newFileList, job.fileListLine); });
    run.statement([&] {
      job.fileListLineWhole = channels.readLinePart(channel::fileList, job.fileListLine);
    });
  } while (run.condition([&] { return !job.fileListLineWhole; }));
  run.statement([&] { channels.writeLine(channel::newFileList, job.fileListLine); });
}

// A list without an entry of the upload stays exactly as it was: even a
// copy with no line tagged would change its line ends.  The screen reads as
// for any upload; the sysop is told once the screen is given back.
void keepFileList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  printInColour(job, colour::lightGreen, "    Writing a new files.bbs");
  run.statement([&] { channels.closeChannel(channel::fileList); });
  run.statement([&] { channels.dropFile(newListOf(job)); });
  // A new list left beside the old one would outlast the run.
  run.statement([&] { channels.syncDirectoryOf(newListOf(job)); });
  run.statement([&] {
    job.notices.add(channels.hostPathOf(oldListOf(job)),
                    "no entry for " + std::string(job.record.fileName.bytes()));
  });
  run.statement([&] { job.events.listWithoutEntry(job.record, oldListOf(job)); });
}

// Copies the rest of the old list into the new one,
// tagging the upload's entries.
void copyLines(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const UploadRecord& record = job.record;
  const EntryStart mayBeEntry(record.fileName.bytes());
  while (run.condition([&] { return !channels.atEndOfFile(channel::fileList); })) {
    // Lines that cannot be the upload's entry go across as they lie in the
    // block; the first one that may be, and the ones at a block's edge,
    // are read and written one by one, so that every read and write of the
    // disk still happens, and fails, where it did.
    if (!run.condition([&] {
          return channels.passLines(channel::fileList, channel::newFileList, mayBeEntry.stops());
        })) {
      continue;
    }
    run.statement([&] {
      job.fileListLineWhole = channels.readLinePart(channel::fileList, job.fileListLine);
      // The new list ends its lines as the old one does, so a list kept by
      // the board's Linux build stays LF-only.
      channels.setLineEnd(channel::newFileList, channels.lineEndOf(channel::fileList));
    });
    if (run.condition([&] { return !job.fileListLineWhole; })) {
      copyOverlongLine(job);
    } else if (run.condition([&] { return namesFile(job.fileListLine, record.fileName); })) {
      run.statement([&] {
        channels.writeLine(channel::newFileList, taggedLine(job.fileListLine, record));
        job.replacement.entryFound = true;
      });
    } else {
      run.statement([&] { channels.writeLine(channel::newFileList, job.fileListLine); });
    }
  }
}

// Opens the old list and makes the new one, the board's as the old one
// is, before its first sync.  Other writers are held off the old list for
// the whole copy: the board's entry waits the few milliseconds the copy
// takes, and nothing else can write over the list while it is read.
void beginCopy(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  if (run.condition([&] { return channels.isOpen(channel::fileList); })) {
    run.statement([&] {
      job.replacement.writersHeld = channels.holdOffWriters(channel::fileList, writers::wait);
      job.replacement.oldList = channels.identityOfOpen(channel::fileList);
      channels.watchForChanges(channel::fileList);
      channels.markBeingReplaced(channel::fileList);
    });
  }
}

// What the next run must know of the replacement if this one is cut short
// once the old list may be gone: which file the new list is and which the
// old one was, and what the copy read of it.
RunRecord replacementEntry(Job& job) {
  Channels& channels = job.channels;
  RunRecord entry(recordKind::list);
  job.run.statement([&] {
    entry.set("new", job.replacement.newList);
    entry.set("old", job.replacement.oldList.inode);
    entry.set("oldsize", job.replacement.oldList.size);
    entry.set("oldchange", job.replacement.oldList.changeTime);
    const ReadSummary read = channels.readSummary(channel::fileList).value_or(ReadSummary{});
    entry.set("readlength", read.length);
    entry.set("readdigest", read.digest);
    // The list's first bytes tell a copy of it (a backup put back by rsync
    // or cp after a run was cut short) from a list the board started.
    const ReadSummary head = channels.summaryOfStart(channel::fileList, headLength);
    entry.set("headlength", head.length);
    entry.set("headdigest", head.digest);
    const std::string hostPath = channels.hostPathOfOpen(channel::fileList);
    const auto capitals = capitalsOf(std::string_view(hostPath).substr(hostPath.rfind('/') + 1));
    if (capitals) entry.set("capitals", *capitals);
  });
  return entry;
}

// Makes what the new list holds durable.  A list that will replace the
// old one carries its record, as of what the copy has read, into that
// same sync where its file system keeps notes.
void syncNewList(Job& job) {
  Statements& run = job.run;
  if (run.condition([&] { return job.replacement.entryFound; })) {
    run.statement(
        [&] { job.replacement.newList = job.channels.inodeOfOpen(channel::newFileList); });
    job.replacement.noted = noteListRecord(job, replacementEntry(job));
  }
  run.statement([&] { job.channels.syncChannel(channel::newFileList); });
}

void makeNewList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] {
    channels.openForOutput(newListOf(job), channel::newFileList);
    job.replacement.newListMade = true;
  });
  run.statement([&] { channels.keepAttributesOf(channel::newFileList, oldListOf(job)); });
  run.statement([&] { job.replacement.entryFound = false; });
  copyLines(job);
  syncNewList(job);
}

// Whether another process changed the list under the copy: put another
// file under its name (an editor that saves by renaming), or wrote over
// what the copy read.  Writers waiting for the copy to end are let in
// first, and held off again once they are done.  An append that leaves
// what was read as it was is no change: the replacement carries it.
bool listChangedUnderCopy(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (run.condition([&] {
        return job.replacement.writersHeld && channels.writerWaiting(channel::fileList);
      })) {
    run.statement([&] { channels.letWritersIn(channel::fileList); });
    run.statement([&] {
      job.replacement.writersHeld = channels.holdOffWriters(channel::fileList, writers::wait);
    });
  }
  return run.condition([&] {
    const FileIdentity& read = job.replacement.oldList;
    const std::optional<FileIdentity> now =
        channels.identityOfOpenStillNamed(channel::fileList, oldListOf(job), read.inode);
    return !now || (!now->unchangedSince(read) && !channels.stillBeginsAsRead(channel::fileList));
  });
}

}  // namespace

void copyFileList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  // A list that is a link (boards share one list between areas that way)
  // is replaced where it lies, so the areas keep sharing it; the new list
  // and the record of its replacement lie there too.
  run.statement([&] {
    job.replacement.linkEnds =
        channels.linkEndsOf(oldListOf(job).text, {newListOf(job).text, recordOf(job).text});
  });
  // Nodes with logs of their own share upload directories, and areas share
  // lists through links: a list is copied and replaced by one run at a
  // time, the others waiting, under the lock of the directory it is
  // replaced in, held for the line's span (ListLockScope).
  run.statement([&] {
    // Waits while another run holds it: for no longer than one line's span.
    job.replacement.lock.emplace(job.locks, oldListOf(job));
  });
  recoverNewList(job);
  beginCopy(job);
  run.statement([&] { job.console.printLine("    looking..."); });
  makeNewList(job);
  while (run.condition([&] { return channels.isOpen(channel::fileList); })) {
    if (!listChangedUnderCopy(job)) {
      // What a writer appended meanwhile (the board logging an upload's
      // entry) is copied, and tagged, like the rest of the list.
      if (!run.condition([&] { return channels.hasGrown(channel::fileList); })) break;
      copyLines(job);
      syncNewList(job);
      continue;
    }
    run.statement([&] {
      if (++job.replacement.copies == mostCopies) {
        job.notices.add(channels.hostPathOf(oldListOf(job)),
                        "another process kept changing it while it was copied; left as it is");
        raiseError(ErrorNumber::permissionDenied);
      }
    });
    run.statement([&] { channels.closeChannel(channel::newFileList); });
    // The copy is made again in a new file: one written over would still
    // carry the record of the copy given up, which a run cut short in the
    // new copy would leave naming it.
    run.statement([&] { channels.dropFile(newListOf(job)); });
    run.statement([&] { channels.closeChannel(channel::fileList); });
    beginCopy(job);
    makeNewList(job);
  }
  // The old list stays open for the replacement: the file it deletes is
  // the one the copy read, and what a writer appends to it until then is
  // read on from where the copy stopped.
  run.statement([&] { channels.closeChannel(channel::newFileList); });
}

void replaceFileList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  printInColour(job, colour::lightRed, "    Creating a new files.bbs...");
  if (!job.replacement.entryFound) {
    keepFileList(job);
    return;
  }
  tellOtherNamesOfList(job);
  // The new list carries its record where its file system keeps notes;
  // elsewhere the record file holds it, written once the list is
  // durable.  One directory sync makes the new list's name (and the
  // record's) durable before the deletion.
  if (run.condition([&] { return !job.replacement.noted; })) {
    const RunRecord entry = replacementEntry(job);
    run.statement([&] { job.replacement.recorded = true; });
    writeRecord(job, recordOf(job), entry);
  }
  run.statement([&] { channels.syncDirectoryOf(newListOf(job)); });
  {
    const PendingRenameScope renaming(job.pendingRename, PendingRename::fileList);
    // The old list is there on every upload: its 58 comes back as a value.
    run.refusable([&] { return channels.tryRenameFile(newListOf(job), oldListOf(job)); });
  }
  // The record goes with the same directory sync as the rename: whichever
  // of the two a power cut keeps, the next run finds a state it knows.
  // The rename must be on disk before anything else changes in the
  // directory: a later change that reached the disk while the rename did
  // not (a new list for the next upload) could take the list's place.
  run.statement([&] { channels.closeChannel(channel::fileList); });
  if (run.condition([&] { return job.replacement.noted; })) {
    run.statement([&] { channels.dropNote(oldListOf(job), listRecordNote); });
  } else {
    run.statement([&] { channels.dropFile(recordOf(job)); });
  }
  run.statement([&] { channels.syncDirectoryOf(oldListOf(job)); });
  run.statement([&] { job.events.uploadTagged(job.record, oldListOf(job)); });
}

}  // namespace tagsmith
