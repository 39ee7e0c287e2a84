// The data and the names of files on Linux: opening, positional reads and
// writes, truncation, durability, removal and the rename that never
// replaces.  A file opened to be written is never reached through a link
// at its last component, and every descriptor is close-on-exec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

HostResult<HostHandle> open(const std::string& path, HostAccess access, bool create);
HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                               std::size_t size);
HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                std::size_t size);
HostResult<std::int64_t> size(HostHandle file);
HostResult<void> truncate(HostHandle file, std::int64_t length);
HostResult<void> sync(HostHandle file);
HostResult<void> close(HostHandle file);

HostResult<void> remove(const std::string& path);
HostResult<void> renameNoReplace(const std::string& from, const std::string& to);
HostResult<void> syncDirectory(const std::string& path);

}  // namespace tagsmith::posix
