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

#include "job/pending_rename.h"
#include "job/run_events.h"
#include "job/upload_record.h"
#include "runtime/base/notices.h"
#include "runtime/base/statements.h"
#include "runtime/base/text.h"
#include "runtime/channels/channels.h"
#include "runtime/console/console.h"

namespace tagsmith {

struct Job {
  Job(Statements& statements, Channels& channelTable, Console& screen, Notices& notes,
      RunEvents& told)
      : run(statements), channels(channelTable), console(screen), notices(notes), events(told) {}

  Statements& run;
  Channels& channels;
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
  // Whether the list being copied holds an entry of the upload; a list
  // without one is left as it was.
  bool entryFound = false;
  // How far into the old list the copy read: what the board appends beyond
  // it before the old list is deleted is carried into the new one.
  std::int64_t oldListCopied = 0;
  std::optional<ErrorNumber> trappedNumber;
  PendingRename pendingRename = PendingRename::none;
  // What the handler found for the steps after a rename: it deleted the old
  // list for the list's rename (a list the rename meets after that is one
  // the board started meanwhile), or the upload log's name was taken.
  bool oldListDeleted = false;
  bool logTargetExisted = false;
  // Another run held the board: this one ended before it touched a file.
  bool boardBusy = false;
};

}  // namespace tagsmith
