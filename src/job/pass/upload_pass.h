// The working phase of a run: every line of the upload log is read; a new
// line (one whose first character is not "*") is parsed, its directory's
// file list rewritten and replaced, and the line written to the temporary
// log "tgs.log" with a "*" in front; a processed line is copied as it is.
// At the end the upload log becomes the backup "tgs.old" and the temporary
// log the new upload log.
#pragma once

#include "job/job.h"

namespace tagsmith {

void runUploadPass(Job& job);

}  // namespace tagsmith
