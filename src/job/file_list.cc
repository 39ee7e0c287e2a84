#include "job/file_list.h"

#include <cstdint>
#include <string>

#include "job/file_list_line.h"
#include "job/file_list_recovery.h"
#include "job/print_in_colour.h"
#include "job/vocabulary.h"

namespace tagsmith {

namespace {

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
  const UploadRecord& record = job.record;
  printInColour(job, colour::lightGreen, "    Writing a new files.bbs");
  run.statement([&] { channels.dropFile(record.directory + fileName::newFileList); });
  // A new list left beside the old one would outlast the run.
  run.statement([&] { channels.syncDirectoryOf(record.directory + fileName::newFileList); });
  run.statement([&] {
    job.notices.add(channels.hostPathOf(record.directory + fileName::fileList),
                    "no entry for " + std::string(record.fileName.bytes()));
  });
  run.statement([&] { job.events.listWithoutEntry(record); });
}

// Copies the rest of the old list into the new one,
// tagging the upload's entries.
void copyLines(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const UploadRecord& record = job.record;
  while (run.condition([&] { return !channels.atEndOfFile(channel::fileList); })) {
    // Lines that cannot be the upload's entry go across as they lie in the
    // block; the first one that may be, and the ones at a block's edge,
    // are read and written one by one, so that every read and write of the
    // disk still happens, and fails, where it did.
    if (!run.condition([&] {
          return channels.passLines(channel::fileList, channel::newFileList,
                                    record.fileName.bytes());
        })) {
      continue;
    }
    std::int64_t lineStart = 0;
    run.statement([&] {
      lineStart = channels.readOffset(channel::fileList);
      job.fileListLineWhole = channels.readLinePart(channel::fileList, job.fileListLine);
      // The new list ends its lines as the old one does, so a list kept by
      // the board's Linux build stays LF-only.
      channels.setLineEnd(channel::newFileList, channels.lineEndOf(channel::fileList));
    });
    // A last line without its line end may be one the board is still
    // writing, read as far as it has come: writers are held off until the
    // list's channel closes, and a line that grew meanwhile is read again,
    // whole.
    if (run.condition(
            [&] { return job.fileListLineWhole && !channels.lineEnded(channel::fileList); }) &&
        run.condition([&] { return channels.holdOffWriters(channel::fileList); }) &&
        run.condition([&] { return channels.hasGrown(channel::fileList); })) {
      run.statement([&] { channels.readFrom(channel::fileList, lineStart); });
      continue;
    }
    if (run.condition([&] { return !job.fileListLineWhole; })) {
      copyOverlongLine(job);
    } else if (run.condition([&] { return namesFile(job.fileListLine, record.fileName); })) {
      run.statement([&] {
        channels.writeLine(channel::newFileList, taggedLine(job.fileListLine, record));
        job.entryFound = true;
      });
    } else {
      run.statement([&] { channels.writeLine(channel::newFileList, job.fileListLine); });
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
    channels.replaceAtLinkEnd(record.directory + fileName::fileList,
                              record.directory + fileName::newFileList);
  });
  // Nodes with logs of their own share upload directories, and areas share
  // lists through links: a list is copied and replaced by one run at a
  // time, the others waiting.  The lock is on the directory the list is
  // replaced in, where its link leads when it is one.
  run.statement(
      [&] { (void)channels.lockDirectoryOf(record.directory + fileName::fileList, true); });
  recoverNewList(job);
  run.statement(
      [&] { channels.openForInput(record.directory + fileName::fileList, channel::fileList); });
  run.statement([&] { job.console.printLine("    looking..."); });
  // The recovery has left the name free: the new list is made afresh.
  run.statement([&] {
    channels.openForOutput(record.directory + fileName::newFileList, channel::newFileList);
  });
  // The new list is the board's as the old one was, before its first sync.
  run.statement([&] {
    channels.keepAttributesOf(channel::newFileList, record.directory + fileName::fileList);
  });
  job.entryFound = false;
  copyLines(job);
  // The old list is deleted next: the new one, and its name in the
  // directory, must be on disk before that.
  run.statement([&] { channels.syncChannel(channel::newFileList); });
  run.statement([&] { channels.syncDirectoryOf(record.directory + fileName::newFileList); });
  // The board appends an upload's entry to the list as it logs the upload,
  // also while the list is copied, and the deletion would take that entry
  // with the old list.  What was added is carried and made durable, until
  // the old list is found no longer than the copy.
  while (run.condition([&] { return channels.hasGrown(channel::fileList); })) {
    copyLines(job);
    run.statement([&] { channels.syncChannel(channel::newFileList); });
  }
  run.statement([&] { job.oldListCopied = channels.readOffset(channel::fileList); });
  run.statement([&] { channels.closeChannel(channel::newFileList); });
  run.statement([&] { channels.closeChannel(channel::fileList); });
}

void replaceFileList(Job& job) {
  Statements& run = job.run;
  printInColour(job, colour::lightRed, "    Creating a new files.bbs...");
  if (!job.entryFound) {
    keepFileList(job);
    run.statement(
        [&] { job.channels.unlockDirectoryOf(job.record.directory + fileName::fileList); });
    return;
  }
  job.oldListDeleted = false;
  {
    const PendingRenameScope renaming(job.pendingRename, PendingRename::fileList);
    run.statement([&] {
      job.channels.renameFile(job.record.directory + fileName::newFileList,
                              job.record.directory + fileName::fileList);
    });
  }
  // The rename must be on disk before anything else changes in the
  // directory: a later change that reached the disk while the rename did
  // not (a new list for the next upload) could take the list's place.
  run.statement([&] { job.channels.syncDirectoryOf(job.record.directory + fileName::fileList); });
  run.statement([&] { job.channels.unlockDirectoryOf(job.record.directory + fileName::fileList); });
  run.statement([&] { job.events.uploadTagged(job.record); });
}

}  // namespace tagsmith
