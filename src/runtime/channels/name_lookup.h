// What every service that finds names through HostPaths does with what the
// lookup found: an ambiguous name is refused and its candidates told, and a
// failed lookup raises the error it holds, naming the file.  The channels,
// the directory locks and the board-user drop all look names up, and each
// must fail the same way for the same name.
#pragma once

#include <string>

#include "runtime/base/notices.h"
#include "runtime/names/host_paths.h"

namespace tagsmith {

// Raises the failure `where` holds, naming the file it concerns.
[[noreturn]] void raiseLocateFailure(const std::string& fullName, const HostLocation& where);

// 75 for an ambiguous name, its candidates told in `notices`; nothing for
// any other.
void refuseIfAmbiguous(Notices& notices, const ResolvedName& name, const HostLocation& where);

// Where the directory that holds `resolved` is, raised as the lookup
// fails; hostDirectoryOf, its host path.
HostLocation locateDirectoryOf(HostPaths& paths, Notices& notices, const ResolvedName& resolved);
std::string hostDirectoryOf(HostPaths& paths, Notices& notices, const ResolvedName& resolved);

}  // namespace tagsmith
