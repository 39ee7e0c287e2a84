// Writers held off a file on Linux, by a read lease: the kernel makes an
// open of the file for writing wait while the lease is held, and a holder
// can see that one waits.  How long to wait for writers already there is
// the caller's to say.
#pragma once

#include <chrono>

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

HostResult<void> holdOffWriters(HostHandle file, const WriterWait& wait);
HostResult<bool> writerWaiting(HostHandle file);
HostResult<void> letWritersIn(HostHandle file);

}  // namespace tagsmith::posix
