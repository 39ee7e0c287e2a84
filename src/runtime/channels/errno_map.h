// The one place where a host errno becomes one of the program's error
// numbers, from what Errno makes of it.  Each kind of operation has its own table, because the same
// errno means different things to them: ENOSPC is 67 "Too many files" when
// a file is created but 61 "Disk full" when it is written.
#pragma once

#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"

namespace tagsmith {

// A refused open.  `creating`: the file was not there and the open was to
// create it.
[[nodiscard]] ErrorNumber openErrorNumber(int errnoValue, ChannelMode mode, bool creating);
// A failed block read: 70 for a lock conflict, else 75.
[[nodiscard]] ErrorNumber readErrorNumber(int errnoValue);
// A failed block write or close: 61 for a full disk, 70 for a lock
// conflict, else 75.
[[nodiscard]] ErrorNumber writeErrorNumber(int errnoValue);
// A refused deletion: 75 for a refusal, else 53.
[[nodiscard]] ErrorNumber deleteErrorNumber(int errnoValue);
// A refused rename: 58 when the target exists, 75 when the host refuses
// for rights or a read-only or immutable file, 74 across file systems, 76
// for a bad path, 53 for a missing source, else 5.
[[nodiscard]] ErrorNumber renameErrorNumber(int errnoValue);

}  // namespace tagsmith
