// The upload log's rotation, made safe against interruption.
//
// A run turns the upload log "ul.log" into the backup "tgs.old" and its
// marked copy "tgs.log" into the new upload log.  Between those two renames
// the board may append to the old log or start a new one, and a run may be
// cut short at any point (a fatal report, a kill, a power cut).  These steps
// make sure every line the board ever logged ends up exactly once, in order,
// in the upload log:
//
// - Lines found in the backup beyond those the pass read (appended by the
//   board after the pass met the end of the log) are carried into the
//   temporary log unmarked, so the next run handles them.
// - A new upload log that the board started before the temporary log could
//   take its name is moved aside to "tgs.new" and its lines follow the
//   temporary log's.
// - At the start of a run, a temporary log left behind is either stale (a
//   copy of a prefix of the upload log, marked where the pass marks: the
//   pass was cut short and runs again) and dropped, or a finished log whose
//   rotation was cut short, which is completed by the same steps, or a log
//   from elsewhere, which is kept aside untouched and named to the sysop.
// - The backup and the set-aside log are deleted only once the upload log
//   holds every line of theirs: a board that still had one open may have
//   written to it after its lines were taken.  Lines they hold beyond are
//   carried first.
//
// Every step can be repeated after an interruption with the same result:
// the temporary log is compared line by line with its source before any
// line is carried, and a line torn by a power cut is dropped first.  The
// files these steps delete go through dropFile, not deleteFile: a log left
// behind would have its lines taken twice, so a deletion that fails stops
// the run instead of warning and going on.
#pragma once

#include "job/job.h"

namespace tagsmith {

// Before the pass: completes or drops what an interrupted run left.
void recoverInterruptedRun(Job& job);
// At the start of the pass, before the backup is deleted: the backup's
// lines that the upload log lacks (logged into it after the last rotation
// had carried its late lines) are carried into the set-aside log, which
// this run's rotation takes.
void carryBackupLines(Job& job);
// After the pass: the two renames with the carrying of late lines between
// them.
void rotateLogs(Job& job);

}  // namespace tagsmith
