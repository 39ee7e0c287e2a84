// The upload log's rotation, made safe against interruption.
//
// A run turns the upload log "ul.log" into the backup "tgs.old" and its
// marked copy "tgs.log" into the new upload log.  Between those two renames
// the board may append to the old log or start a new one, and a run may be
// cut short at any point (a fatal report, a kill, a power cut).  The
// rotating run settles all of it itself, with other writers held off the
// old log, so that the next run has nothing to carry:
//
// - The bytes the board appended to the log after the pass had read it
//   (late lines) are carried into the temporary log as they are, unmarked,
//   so the next run handles them.
// - A new upload log the board started before the temporary log could take
//   its name is set aside as "tgs.new", its lines follow the temporary
//   log's, and it is deleted once its writers are done.
//
// Before the first rename, a record beside the logs (tgs.rec) names the
// temporary log, the old log and how far each was carried; it is removed
// once the new log has its name.  A run that finds it completes the
// rotation from those facts: every carrying cuts the temporary log back to
// the recorded length and carries from the recorded offsets, so doing it
// again never carries a line twice.  Without a record the run only takes
// the steps that lose nothing (see stray_logs.h).  A rotation that could
// not hold writers off the old log leaves its record behind instead,
// naming the backup the board may still write into (see late_backup.h).
#pragma once

#include "job/job.h"

namespace tagsmith {

// Before the pass: completes or drops what an interrupted run left.
void recoverInterruptedRun(Job& job);
// After the pass: the two renames with the carrying of late lines between
// them.
void rotateLogs(Job& job);

}  // namespace tagsmith
