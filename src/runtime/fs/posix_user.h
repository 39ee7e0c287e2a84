// The user a process acts as on Linux, and the change to another for the
// rest of the process: a run started as root becomes the board's own user,
// with no way back to root.
#pragma once

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

HostId effectiveUser();
HostResult<void> becomeUser(HostId user, HostId group);

}  // namespace tagsmith::posix
