// Lines left for the next run (--keep-going).
//
// A log line that cannot be done for a reason of its own (it is
// malformed, its area or list is missing, unmapped or unreadable, its name
// is ambiguous, another process keeps its list open) need not stop the
// whole board: it is left unmarked in the log for the next run, which
// tries it again, and the run goes on with the next line.  What stops the
// run still stops it: an error of the whole run (a full disk, a failed
// write, no memory, the log itself) and anything once the old list is
// deleted, when only finishing the replacement keeps the list whole.
#pragma once

#include "job/job.h"
#include "runtime/base/run_error.h"

namespace tagsmith {

// Whether the handler may leave the line being done for `error`.
[[nodiscard]] bool mayLeaveLine(const Job& job, const RunError& error);

// Undoes what the line had begun (its channels, the new list and its
// record; the directory's lock goes with the line's ListLockScope), tells the sysop and the event
// lines, and counts it.  The line itself is then written to the temporary log unmarked, as the pass
// writes a processed one.
void leaveLine(Job& job);

}  // namespace tagsmith
