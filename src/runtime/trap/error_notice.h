// What an error concerns, as one notice for standard error:
//
//   tagsmith: D:\FILES\UP\FILES.BBS (/srv/bbs/files/up/files.bbs): Permission denied
//
// The report line on the screen names only the error and a place in the
// program; this names the file, by its DOS name and the host path it stands
// for, and the system's own reason (the program's error text where the
// system gave none).  An error that concerns no file gives no notice.
#pragma once

#include "runtime/base/notices.h"
#include "runtime/base/run_error.h"

namespace tagsmith {

void noteError(Notices& notices, const RunError& error);

}  // namespace tagsmith
