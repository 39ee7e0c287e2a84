// Locks on Linux: whether another process holds an fcntl lock on a file
// that conflicts with an access, and the exclusive flock on a directory.
// The directory's lock is an flock because an fcntl lock goes with any
// descriptor of the file that is closed; the kernel lets go of it when the
// process ends, so a crash leaves no lock behind.
#pragma once

#include <string>

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

bool lockedByOther(HostHandle file, HostAccess access);
HostResult<HostHandle> lockDirectory(const std::string& path, bool wait);

}  // namespace tagsmith::posix
