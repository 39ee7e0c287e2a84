// The logs as a run cut short left them where no record speaks for them:
// only the steps that lose nothing are taken.  A temporary log that is the
// marked beginning of the upload log is dropped (the pass is done again),
// one beside no upload log that begins with the backup's lines takes the
// upload log's name, and any other, like a tgs.new no record names, is
// kept aside under a name of its own.
#pragma once

#include "job/job.h"

namespace tagsmith {

void recoverWithoutRecord(Job& job);

}  // namespace tagsmith
