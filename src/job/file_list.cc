#include "job/file_list.h"

#include <string>

#include "job/file_list_line.h"
#include "job/file_list_recovery.h"

namespace tagsmith {

namespace {

// A line longer than a text can hold is no entry of any upload: it goes to
// the new list part by part, exactly as read.
void copyOverlongLine(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  do {
    run.statement([&] { channels.writeText(3, job.fileListLine); });
    run.statement([&] { job.fileListLineWhole = channels.readLinePart(2, job.fileListLine); });
  } while (run.condition([&] { return !job.fileListLineWhole; }));
  run.statement([&] { channels.writeLine(3, job.fileListLine); });
}

// A list without an entry of the upload stays exactly as it was: even a
// copy with no line tagged would change its line ends.  The screen reads as
// for any upload; the sysop is told once the screen is given back.
void keepFileList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const UploadRecord& record = job.record;
  run.statement([&] { job.console.setForeground(10); });
  run.statement([&] { job.console.printLine("    Writing a new files.bbs"); });
  run.statement([&] { channels.dropFile(record.directory + "filesa.bbs"); });
  // A new list left beside the old one would outlast the run.
  run.statement([&] { channels.syncDirectoryOf(record.directory + "filesa.bbs"); });
  run.statement([&] {
    job.notices.add(channels.hostPathOf(record.directory + "files.bbs"),
                    "no entry for " + std::string(record.fileName.bytes()));
  });
}

// Copies the rest of the old list (channel 2) into the new one (channel 3),
// tagging the upload's entries.
void copyLines(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const UploadRecord& record = job.record;
  while (run.condition([&] { return !channels.atEndOfFile(2); })) {
    // Lines that cannot be the upload's entry go across as they lie in the
    // block; the first one that may be, and the ones at a block's edge,
    // are read and written one by one, so that every read and write of the
    // disk still happens, and fails, where it did.
    if (!run.condition([&] { return channels.passLines(2, 3, record.fileName.bytes()); })) {
      continue;
    }
    run.statement([&] {
      job.fileListLineWhole = channels.readLinePart(2, job.fileListLine);
      // The new list ends its lines as the old one does, so a list kept by
      // the board's Linux build stays LF-only.
      channels.setLineEnd(3, channels.lineEndOf(2));
    });
    if (run.condition([&] { return !job.fileListLineWhole; })) {
      copyOverlongLine(job);
    } else if (run.condition([&] { return namesFile(job.fileListLine, record.fileName); })) {
      run.statement([&] {
        channels.writeLine(3, taggedLine(job.fileListLine, record));
        job.entryFound = true;
      });
    } else {
      run.statement([&] { channels.writeLine(3, job.fileListLine); });
    }
  }
}

}  // namespace

void copyFileList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const UploadRecord& record = job.record;
  // A list that is a link (boards share one list between areas that way)
  // is replaced where it lies, so the areas keep sharing it; the recovery
  // then looks for a new list there too.
  run.statement([&] {
    channels.replaceAtLinkEnd(record.directory + "files.bbs", record.directory + "filesa.bbs");
  });
  // Nodes with logs of their own share upload directories, and areas share
  // lists through links: a list is copied and replaced by one run at a
  // time, the others waiting.  The lock is on the directory the list is
  // replaced in, where its link leads when it is one.
  run.statement([&] { (void)channels.lockDirectoryOf(record.directory + "files.bbs", true); });
  recoverNewList(job);
  run.statement([&] { channels.openForInput(record.directory + "files.bbs", 2); });
  run.statement([&] { job.console.printLine("    looking..."); });
  // The recovery has left the name free: the new list is made afresh.
  run.statement([&] { channels.openForOutput(record.directory + "filesa.bbs", 3); });
  // The new list is the board's as the old one was, before its first sync.
  run.statement([&] { channels.keepAttributesOf(3, record.directory + "files.bbs"); });
  job.entryFound = false;
  copyLines(job);
  // The old list is deleted next: the new one, and its name in the
  // directory, must be on disk before that.
  run.statement([&] { channels.syncChannel(3); });
  run.statement([&] { channels.syncDirectoryOf(record.directory + "filesa.bbs"); });
  // The board appends an upload's entry to the list as it logs the upload,
  // also while the list is copied, and the deletion would take that entry
  // with the old list.  What was added is carried and made durable, until
  // the old list is found no longer than the copy.
  while (run.condition([&] { return channels.hasGrown(2); })) {
    copyLines(job);
    run.statement([&] { channels.syncChannel(3); });
  }
  run.statement([&] { channels.closeChannel(3); });
  run.statement([&] { channels.closeChannel(2); });
}

void replaceFileList(Job& job) {
  Statements& run = job.run;
  run.statement([&] { job.console.setForeground(12); });
  run.statement([&] { job.console.printLine("    Creating a new files.bbs..."); });
  if (!job.entryFound) {
    keepFileList(job);
    run.statement([&] { job.channels.unlockDirectoryOf(job.record.directory + "files.bbs"); });
    return;
  }
  job.oldListDeleted = false;
  run.statement([&] {
    job.replacingFileList = true;
    job.channels.renameFile(job.record.directory + "filesa.bbs",
                            job.record.directory + "files.bbs");
  });
  // Cleared however the statement ended.  A rename stepped past after its
  // "File not found" would otherwise leave the flag set, and a later log
  // rename onto an existing name would delete this directory's list.
  job.replacingFileList = false;
  // The rename must be on disk before anything else changes in the
  // directory: a later change that reached the disk while the rename did
  // not (a new list for the next upload) could take the list's place.
  run.statement([&] { job.channels.syncDirectoryOf(job.record.directory + "files.bbs"); });
  run.statement([&] { job.channels.unlockDirectoryOf(job.record.directory + "files.bbs"); });
}

}  // namespace tagsmith
