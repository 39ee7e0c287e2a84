#include "job/file_list_recovery.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

#include "job/file_list_line.h"
#include "job/foreign_links.h"
#include "job/vocabulary.h"
#include "job/writers_held_off.h"

namespace tagsmith {
namespace {

// A piece of a list as the channels read it: a whole line, or a part of a
// line too long for a text.
struct ListPiece {
  Text text;
  bool whole = true;
  bool operator==(const ListPiece&) const = default;
};

Text oldListOf(const Job& job) {
  return job.record.directory + fileName::fileList;
}
Text newListOf(const Job& job) {
  return job.record.directory + fileName::newFileList;
}

ListPiece readPiece(Job& job, int channel) {
  ListPiece piece;
  job.run.statement([&] { piece.whole = job.channels.readLinePart(channel, piece.text); });
  return piece;
}

bool holdsLines(Job& job, const Text& name) {
  Statements& run = job.run;
  run.statement([&] { job.channels.openForInput(name, channel::newFileList); });
  const bool holds = run.condition([&] { return !job.channels.atEndOfFile(channel::newFileList); });
  run.statement([&] { job.channels.closeChannel(channel::newFileList); });
  return holds;
}

// The copy of `old` into the new list, or `old` cut short by a power cut.
bool isCopyOf(const ListPiece& copied, const ListPiece& old, bool copiedIsLast) {
  if (copied == old) return true;
  const std::string_view oldBytes = old.text.bytes();
  const Text name = Text::fromBytes(oldBytes.substr(0, oldBytes.find_first_of(" \t")));
  if (copied.whole && old.whole && namesFile(old.text, name) && namesFile(copied.text, name)) {
    return true;
  }
  return copiedIsLast && oldBytes.starts_with(copied.text.bytes());
}

// Whether the new list is what a copy of the old one leaves, finished or
// cut short: each of its lines is the old list's line at the same place or
// that line's entry rewritten, its last line perhaps torn.  A list the
// board started after the old one was deleted holds other lines.  When it
// cannot be told, the new list is taken as finished: taking the old lines
// after it may repeat lines, while a copy redone from a list the board
// started would lose every line of the new one.
bool isCopyOfOldList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  bool copy = false;
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  run.statement([&] { channels.openForInput(newListOf(job), channel::newFileList); });
  for (;;) {
    if (run.condition([&] { return channels.atEndOfFile(channel::newFileList); })) {
      copy = true;
      break;
    }
    if (run.condition([&] { return channels.atEndOfFile(channel::fileList); })) break;
    const ListPiece copied = readPiece(job, channel::newFileList);
    const ListPiece old = readPiece(job, channel::fileList);
    const bool last = run.condition([&] { return channels.atEndOfFile(channel::newFileList); });
    if (!run.condition([&] { return isCopyOf(copied, old, last); })) break;
  }
  run.statement([&] { channels.closeChannel(channel::newFileList); });
  run.statement([&] { channels.closeChannel(channel::fileList); });
  return copy;
}

// How many of the started list's first pieces the new list ends with: a
// taking of its lines that was cut short left them there.
std::size_t piecesTaken(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  std::vector<ListPiece> started;
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  while (run.condition([&] { return !channels.atEndOfFile(channel::fileList); })) {
    started.push_back(readPiece(job, channel::fileList));
  }
  run.statement([&] { channels.closeChannel(channel::fileList); });
  std::deque<ListPiece> tail;
  run.statement([&] { channels.openForInput(newListOf(job), channel::newFileList); });
  while (run.condition([&] { return !channels.atEndOfFile(channel::newFileList); })) {
    tail.push_back(readPiece(job, channel::newFileList));
    if (tail.size() > started.size()) tail.pop_front();
  }
  run.statement([&] { channels.closeChannel(channel::newFileList); });
  for (std::size_t taken = tail.size(); taken > 0; --taken) {
    if (std::equal(tail.end() - static_cast<std::ptrdiff_t>(taken), tail.end(), started.begin())) {
      return taken;
    }
  }
  return 0;
}

// Appends what is left to read of the list open on the old list's channel
// to the new list, exactly as read and made durable.  The board may still
// be appending to it; what it adds meanwhile is taken too.
void carryRestOfList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (run.condition([&] { return channels.hasGrown(channel::fileList); })) {
    run.statement([&] { channels.openForAppend(newListOf(job), channel::newFileList); });
    do {
      while (run.condition([&] { return !channels.atEndOfFile(channel::fileList); })) {
        const ListPiece piece = readPiece(job, channel::fileList);
        run.statement([&] {
          channels.setLineEnd(channel::newFileList, channels.lineEndOf(channel::fileList));
          if (piece.whole) {
            channels.writeLine(channel::newFileList, piece.text);
          } else {
            channels.writeText(channel::newFileList, piece.text);
          }
        });
      }
      run.statement([&] { channels.syncChannel(channel::newFileList); });
    } while (run.condition([&] { return channels.hasGrown(channel::fileList); }));
    run.statement([&] { channels.closeChannel(channel::newFileList); });
  }
}

// Deletes the list open on the old list's channel, with every line the
// board wrote to it carried into the new list, and closes it.
void removeCarriedList(Job& job, Removal removal) {
  removeWithWritersHeldOff(job, channel::fileList, removal, [&] { carryRestOfList(job); });
}

// Appends the lines of the list the board started, after its first `skip`
// pieces, to the new list, and deletes it.
void takeStartedList(Job& job, std::size_t skip) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  for (std::size_t n = 0;
       n < skip && run.condition([&] { return !channels.atEndOfFile(channel::fileList); }); ++n) {
    readPiece(job, channel::fileList);
  }
  removeCarriedList(job, Removal::dropped);
  run.statement([&] { channels.syncDirectoryOf(oldListOf(job)); });
}

}  // namespace

// A new list that holds lines is complete unless it is a copy of the old
// list beside it: it was on disk before the old list was deleted.  Alone,
// it is what a run cut short between the deletion and the rename leaves,
// and it takes the old list's name; copying from the missing list instead
// would empty it.  Beside a list the board started since, it takes that
// list's lines first.  An empty new list is also what a run leaves that
// stopped on a directory with no list at all (the new list is created
// before the missing one is first read); it has nothing to keep, and the
// copy empties it anyway.
void recoverNewList(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  HostKind found = HostKind::missing;
  run.statement([&] { found = channels.entryKind(newListOf(job)); });
  if (run.condition([&] { return found == HostKind::link; })) {
    dropForeignLink(job, newListOf(job));
    return;
  }
  if (!run.condition([&] { return found == HostKind::regular; })) return;
  if (holdsLines(job, newListOf(job))) {
    const bool oldThere = run.condition([&] { return channels.exists(oldListOf(job)); });
    if (!oldThere || !isCopyOfOldList(job)) {
      if (oldThere) {
        // A taking cut short by a power cut may have left a torn line.
        run.statement([&] { channels.dropPartialLastLine(newListOf(job)); });
        takeStartedList(job, piecesTaken(job));
      }
      run.statement([&] { channels.renameFile(newListOf(job), oldListOf(job)); });
      run.statement([&] { channels.syncDirectoryOf(oldListOf(job)); });
      return;
    }
  }
  // What is left holds nothing to keep: it goes, and the copy makes the new
  // list afresh where nothing is.
  run.statement([&] { channels.dropFile(newListOf(job)); });
}

// A list met after the old one was deleted that is a copy of the new one
// is no list the board started: it is an earlier new list that a power cut
// left beside the old one under another spelling, and it goes as the old
// one did.
void makeWayForNewList(Job& job) {
  if (job.oldListDeleted && !isCopyOfOldList(job)) {
    takeStartedList(job, 0);
    return;
  }
  // What the board appended since the copy last looked is read on from
  // where the copy stopped.
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(oldListOf(job), channel::fileList); });
  run.statement([&] { channels.readFrom(channel::fileList, job.oldListCopied); });
  removeCarriedList(job, Removal::deleted);
  job.oldListDeleted = true;
}

}  // namespace tagsmith
