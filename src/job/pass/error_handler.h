// The job's error handler, installed as the run's first statement.
//
// It knows two errors.  "File not found" gets a warning and four beeps, and
// the run goes on after the failing statement.  "File already exists" from
// the rename that puts a new file list in place deletes the old list (or
// takes in a list the board started since) and runs the rename again.  Every other error is given
// up to the fatal report.
#pragma once

#include "job/job.h"
#include "runtime/trap/error_trap.h"

namespace tagsmith {

void onRunError(Job& job, ErrorTrap& trap);

}  // namespace tagsmith
