// What Linux tells of the entries under a name: their status, where a
// symbolic link leads, a directory's listing and the path with every link
// resolved.  Symbolic links are followed wherever an entry is looked at,
// but for linkStatus and linkTarget, which look at the link itself: a
// board whose directories are links to other disks is then reached as if
// the links were the directories.
#pragma once

#include <string>

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

HostResult<HostStatus> status(const std::string& path);
HostResult<HostStatus> openStatus(HostHandle file);
HostResult<HostStatus> linkStatus(const std::string& path);
HostResult<std::string> linkTarget(const std::string& path);
HostResult<void> list(const std::string& directory, const HostFileSystem::EntryVisitor& visit);
HostResult<std::string> realPath(const std::string& path);

}  // namespace tagsmith::posix
