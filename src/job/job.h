// Job: what the upload tagging job works with.
//
// The job's values live in variables that persist from one upload-log line
// to the next, as the run's statements expect: the line just read, the
// record cut out of the last new line, and the file-list line being copied.
// The services are reached through the references held here, and every
// statement of the job is handed to `run`, the error trap in the program and
// a plain runner in unit tests.
#pragma once

#include <optional>

#include "job/pass/pending_rename.h"
#include "job/pass/upload_record.h"
#include "job/run_events.h"
#include "runtime/base/notices.h"
#include "runtime/base/statements.h"
#include "runtime/base/text.h"
#include "runtime/channels/board_user.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/directory_locks.h"
#include "runtime/console/console.h"

namespace tagsmith {

// What one upload's list replacement knows, set anew by every copy: no
// flag of one upload is left for the next to clear.
struct ListReplacement {
  // Whether the list holds an entry of the upload; a list without one is
  // left as it was.
  bool entryFound = false;
  // The old list as the copy found it: the file the replacement deletes
  // must still be this one, still beginning as it was read.
  FileIdentity oldList;
  bool writersHeld = false;
  // How many times the list was copied: one that another writer keeps
  // changing is left as it is after a few.
  int copies = 0;
  // The old list is deleted: a list the rename meets after that is one
  // the board started meanwhile.
  bool oldListDeleted = false;
  // The new list as the record names it.
  std::uint64_t newList = 0;
  // Where the list's names stand when the list is a link: at its end.
  LinkEnds linkEnds;
  // The lock of the directory the list is replaced in, let go when the
  // line is done (ListLockScope).
  std::optional<DirectoryLock> lock;
  // What a line left for the next run must undo: the new list made, the
  // record written.
  bool newListMade = false;
  bool recorded = false;
  // The new list carries the record as a note, taken off once it is
  // published.
  bool noted = false;
};

// The facts of the logs' rotation, as its record holds them: the
// temporary log holds, up to `temporaryLength`, the old log up to
// `oldRead` and the log set aside as tgs.new (one the board started, or
// the last run's backup it wrote into) up to `startedRead`; what lies
// beyond those offsets is carried after it.  Files are named by inode.
// `carriedLineEnded`: the old log's last line carried had no line end, and
// the temporary log got one after it.
struct LogRotation {
  std::uint64_t temporaryLog = 0;
  std::int64_t temporaryLength = 0;
  std::uint64_t oldLog = 0;
  std::int64_t oldRead = 0;
  std::uint64_t startedLog = 0;
  std::int64_t startedRead = 0;
  bool carriedLineEnded = false;
};

// The last run's backup, which the board wrote into through a handle
// opened before that run rotated the logs, set aside as tgs.new: its
// inode (0: none) and where the bytes no run has carried begin.
struct LateBackup {
  std::uint64_t inode = 0;
  std::int64_t from = 0;
};

struct Job {
  Job(Statements& statements, Channels& channelTable, DirectoryLocks& directoryLocks,
      BoardUser& owner, Console& screen, Notices& notes, RunEvents& told)
      : run(statements),
        channels(channelTable),
        locks(directoryLocks),
        boardUser(owner),
        console(screen),
        notices(notes),
        events(told) {}

  Statements& run;
  Channels& channels;
  DirectoryLocks& locks;
  BoardUser& boardUser;
  Console& console;
  // Told to the sysop on standard error once the screen is given back.
  Notices& notices;
  // Written in place of the screen under --batch.
  RunEvents& events;

  Text logLine;
  // The number in ul.log of the line just read, and of the new line being
  // cut into its record (0 outside that): a line that cannot be cut is
  // named to the sysop by its number.
  int logLineNumber = 0;
  int lineBeingParsed = 0;
  UploadRecord record;
  Text fileListLine;
  // False while fileListLine holds a part of a line too long for a text.
  bool fileListLineWhole = true;
  ListReplacement replacement;
  // --keep-going: a line that cannot be done for a reason of its own is
  // left for the next run.  A line is in progress from its parse to its
  // list's replacement; `linesLeft` counts those left.
  bool keepGoing = false;
  bool lineInProgress = false;
  int linesLeft = 0;
  ErrorNumber lineLeftFor = ErrorNumber::illegalFunctionCall;
  std::optional<ErrorNumber> trappedNumber;
  PendingRename pendingRename = PendingRename::none;
  // What the handler found for the log's installation: the upload log's
  // name was taken.
  bool logTargetExisted = false;
  // How far into the upload log the pass has handled lines (what lies
  // beyond is late), and whether the last line it handled had no line end.
  std::int64_t logHandled = 0;
  bool lastLineOpen = false;
  LogRotation rotation;
  // What the last carrying of late lines reached from `rotation`.
  LogRotation settled;
  LateBackup lateBackup;
  // Another run held the board: this one ended before it touched a file.
  bool boardBusy = false;
};

}  // namespace tagsmith
