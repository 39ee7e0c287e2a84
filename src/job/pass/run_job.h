// The whole run of the upload tagging job, from its first statement (the
// error trap's installation) to its normal end.
#pragma once

#include "job/job.h"
#include "runtime/trap/error_trap.h"

namespace tagsmith {

// Does not return: every run ends through the trap's end of the program.
[[noreturn]] void runJob(Job& job, ErrorTrap& trap);

}  // namespace tagsmith
