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

#include "job/upload_record.h"
#include "runtime/base/notices.h"
#include "runtime/base/statements.h"
#include "runtime/base/text.h"
#include "runtime/channels/channels.h"
#include "runtime/console/console.h"

namespace tagsmith {

struct Job {
  Job(Statements& statements, Channels& channelTable, Console& screen, Notices& notes)
      : run(statements), channels(channelTable), console(screen), notices(notes) {}

  Statements& run;
  Channels& channels;
  Console& console;
  // Told to the sysop on standard error once the screen is given back.
  Notices& notices;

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
  std::optional<ErrorNumber> trappedNumber;
  // Set while the rename that puts a new file list in place is running: its
  // "File already exists" is the one the handler recovers from by deleting
  // the old list.  A log rename onto an existing name must never delete a
  // file list, so it is not recovered from that way.
  bool replacingFileList = false;
  // Set once the handler has deleted the old list for the rename: a list
  // the rename meets after that is one the board started meanwhile.
  bool oldListDeleted = false;
  // Set while the temporary log is renamed to the upload log; the handler
  // then records a "File already exists" (the board has started a new
  // upload log meanwhile) in logTargetExisted and goes on.
  bool renamingLog = false;
  bool logTargetExisted = false;
  // Another run held the board: this one ended before it touched a file.
  bool boardBusy = false;
};

}  // namespace tagsmith
