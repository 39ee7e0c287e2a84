#include "job/list/file_list_recovery.h"

#include <string>

#include "job/list/list_names.h"
#include "job/list/list_record.h"
#include "job/list/list_spelling.h"
#include "job/recovery/foreign_links.h"
#include "job/recovery/kept_aside.h"
#include "job/recovery/run_record.h"
#include "job/recovery/writers_held_off.h"
#include "job/vocabulary.h"

namespace tagsmith {
namespace {

// The new list takes the old one's name, and the rename reaches the disk;
// the record it may carry is of no more use.
void publishNewList(Job& job) {
  Statements& run = job.run;
  run.statement([&] { job.channels.renameFile(newListOf(job), oldListOf(job)); });
  run.statement([&] { job.channels.dropNote(oldListOf(job), listRecordNote); });
  run.statement([&] { job.channels.syncDirectoryOf(oldListOf(job)); });
}

// Appends what is left to read of the old list, open on its channel since
// the copy, to the new list, exactly as read and made durable: what a
// writer appended since the copy read the list's end.  A writer that wrote
// over what was read instead is no board appending an entry: its list
// stays where it is, and this run stops.
void carryRestOfList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  // Only a list changed since the copy began is read again to tell.
  if (!run.condition([&] {
        return channels.identityOfOpen(channel::fileList).unchangedSince(job.replacement.oldList) ||
               channels.stillBeginsAsRead(channel::fileList);
      })) {
    run.statement([&] {
      if (!job.replacement.oldListDeleted) {
        channels.dropFile(recordOf(job));
        channels.closeChannel(channel::newFileList);
        channels.dropFile(newListOf(job));
      }
      job.notices.add(channels.hostPathOf(oldListOf(job)),
                      "another process wrote over it while it was replaced; this run stops");
      raiseError(ErrorNumber::permissionDenied);
    });
  }
  if (run.condition([&] { return channels.hasGrown(channel::fileList); })) {
    Text piece;
    bool whole = true;
    run.statement([&] { channels.openForAppend(newListOf(job), channel::newFileList); });
    do {
      while (run.condition([&] { return !channels.atEndOfFile(channel::fileList); })) {
        run.statement([&] {
          whole = channels.readLinePart(channel::fileList, piece);
          channels.setLineEnd(channel::newFileList, channels.lineEndOf(channel::fileList));
          if (whole) {
            channels.writeLine(channel::newFileList, piece);
          } else {
            channels.writeText(channel::newFileList, piece);
          }
        });
      }
      run.statement([&] { channels.syncChannel(channel::newFileList); });
    } while (run.condition([&] { return channels.hasGrown(channel::fileList); }));
    run.statement([&] { channels.closeChannel(channel::newFileList); });
  }
}

// Appends the list the board started after the old one was deleted to the
// new list, which was `newLength` long before it, and deletes it: what the
// board wrote into it came after the copy read the old list.  Carried
// whole each time, from a new list cut back to that length, so a carrying
// done again after an interruption carries nothing twice.
void takeStartedList(Job& job, std::int64_t newLength) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  removeWithWritersHeldOff(job, channel::fileList, Removal::dropped, [&] {
    run.statement(
        [&] { (void)channels.carryBytes(channel::fileList, 0, newListOf(job), newLength); });
  });
  run.statement([&] { channels.syncDirectoryOf(oldListOf(job)); });
}

// Records that a list the board started follows the new list, from the
// new list's present length, and takes it.
void recordAndTakeStartedList(Job& job, RunRecord entry) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  std::uint64_t started = 0;
  run.statement([&] { started = channels.identityOf(oldListOf(job)).inode; });
  if (run.condition([&] { return entry.number("started") != started; })) {
    run.statement([&] {
      entry.set("started", started);
      entry.set("newlength", channels.identityOf(newListOf(job), Presence::mayBeAbsent).size);
    });
    writeListRecord(job, entry);
  }
  takeStartedList(job, entry.length("newlength"));
}

// Whether the list begins with the bytes the record holds the length and
// digest of, under `length` and `digest`.
bool listBeginsWith(Job& job, const RunRecord& entry, const char* length, const char* digest) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const ReadSummary start{entry.length(length), entry.number(digest)};
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  const bool begins = run.condition(
      [&] { return start.length > 0 && channels.beginsWith(channel::fileList, start); });
  run.statement([&] { channels.closeChannel(channel::fileList); });
  return begins;
}

void keepNewListAside(Job& job, const char* why) {
  keepAside(job, newListOf(job), job.record.directory + "filesa", why);
}

// The record names the new list found here: the run that wrote it had
// finished the new list and was about to delete the old one, or had.
void finishRecordedReplacement(Job& job, const RunRecord& entry) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  FileIdentity old;
  run.statement([&] { old = channels.identityOf(oldListOf(job)); });
  FileIdentity recorded;
  recorded.kind = HostKind::regular;
  recorded.inode = entry.number("old");
  recorded.size = entry.length("oldsize");
  recorded.changeTime = entry.length("oldchange");
  if (run.condition([&] { return old.kind == HostKind::missing; })) {
    if (entry.holds("capitals")) {
      run.statement([&] {
        channels.expectSpelling(oldListOf(job), spellingWithCapitals(entry.number("capitals")));
      });
    }
    publishNewList(job);
  } else if (run.condition([&] { return old.unchangedSince(recorded); })) {
    // The old list was never deleted: the copy is made again from it.
    run.statement([&] { channels.dropFile(newListOf(job)); });
  } else if (run.condition([&] { return old.isFile(recorded.inode); })) {
    if (listBeginsWith(job, entry, "readlength", "readdigest")) {
      // The board appended its entry since: the copy is made again.
      run.statement([&] { channels.dropFile(newListOf(job)); });
    } else {
      // The old list written over since, or a new file given its inode
      // number after the deletion: neither can be told from the other, so
      // the new list is kept aside and the copy made again from the list.
      keepNewListAside(job,
                       "a new list whose old one changed after an interrupted run; kept under "
                       "this name and not merged");
    }
  } else if (run.condition([&] { return entry.number("started") == old.inode; })) {
    // The run had recorded the list the board started while the name was
    // free and was taking it: the taking is done again, from the start.
    recordAndTakeStartedList(job, entry);
    publishNewList(job);
  } else if (listBeginsWith(job, entry, "headlength", "headdigest")) {
    // Another file under the list's name that begins as the old list did
    // is that list put back (rsync, cp, a restore): nothing of it is added
    // to the new list, which is kept aside, and the copy is made again
    // from what is there.
    keepNewListAside(job,
                     "a new list whose old one was put back after an interrupted run; kept "
                     "under this name and not merged");
  } else {
    // Any other file there came after the run was cut short: a list the
    // board started, or one the sysop put there (a sorted or edited copy,
    // an older backup).  Nothing tells them apart, and adding such a list
    // to the new one would bring every line it shares with it twice: the
    // file stays the list, the new one is kept aside, and the copy is made
    // again from what is there.
    keepNewListAside(job,
                     "a new list whose old one was replaced by another file after an "
                     "interrupted run; kept under this name and not merged");
  }
}

}  // namespace

// What a run cut short left beside the list is told by its record, never
// by what the files look like.  A new list that no record names is no
// finished work: the copy makes it again, unless it is the only list left
// (no files.bbs beside it), which is published and named.  An empty one
// beside no list is what a run leaves that stopped on a directory with no
// list at all (the new list is made before the missing one is first
// read): it holds nothing to keep.
void recoverNewList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  // Nothing under either name, as after every run that completed: each is
  // looked at once, and that is all.
  if (run.condition([&] {
        // Both lie in the list's directory, walked down to once.
        const HostPaths::SharedWalk oneWalk = channels.oneWalk();
        return channels.identityOf(newListOf(job), Presence::mayBeAbsent).kind ==
                   HostKind::missing &&
               channels.identityOf(recordOf(job), Presence::mayBeAbsent).kind == HostKind::missing;
      })) {
    return;
  }
  removeForeignName(job, newListOf(job));
  removeForeignName(job, recordOf(job));
  FileIdentity made;
  run.statement([&] { made = channels.identityOf(newListOf(job), Presence::mayBeAbsent); });
  const std::optional<RunRecord> entry = readListRecord(job, made);
  if (run.condition([&] { return entry.has_value(); })) {
    finishRecordedReplacement(job, *entry);
  } else if (run.condition([&] { return made.isPlainFile(); })) {
    if (run.condition(
            [&] { return made.size > 0 && !channels.identityOf(oldListOf(job)).isPlainFile(); })) {
      publishNewList(job);
      run.statement([&] {
        job.notices.add(channels.hostPathOf(oldListOf(job)),
                        "a filesa.bbs with no files.bbs beside it and no record of the run "
                        "that made it: published as the list");
      });
    } else {
      std::string hostPath;
      run.statement([&] { hostPath = channels.hostPathOf(newListOf(job)); });
      run.statement([&] { channels.dropFile(newListOf(job)); });
      if (run.condition([&] { return made.size > 0; })) {
        run.statement([&] {
          job.notices.add(hostPath,
                          "a filesa.bbs no run of this program finished: replaced by a new copy "
                          "of files.bbs");
        });
      }
    }
  }
  if (run.condition([&] {
        return channels.identityOf(recordOf(job), Presence::mayBeAbsent).isPlainFile();
      })) {
    run.statement([&] { channels.dropFile(recordOf(job)); });
  }
}

void makeWayForNewList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (job.replacement.oldListDeleted) {
    RunRecord entry(recordKind::list);
    run.statement([&] { entry.set("new", job.replacement.newList); });
    recordAndTakeStartedList(job, entry);
    return;
  }
  // The name must still lead to the file the copy read: an editor that
  // saved the list by renaming a new file onto it meanwhile left its list
  // there, which this run leaves as it is.
  if (!run.condition([&] {
        return channels.identityOf(oldListOf(job)).isFile(job.replacement.oldList.inode);
      })) {
    run.statement([&] {
      channels.dropFile(recordOf(job));
      channels.dropFile(newListOf(job));
      job.notices.add(channels.hostPathOf(oldListOf(job)),
                      "another process put a new file under its name while it was replaced; left "
                      "as it is, and this run stops");
      raiseError(ErrorNumber::permissionDenied);
    });
  }
  removeWithWritersHeldOff(job, channel::fileList, Removal::deleted, [&] { carryRestOfList(job); });
  run.statement([&] { job.replacement.oldListDeleted = true; });
}

}  // namespace tagsmith
