#include "runtime/channels/name_lookup.h"

#include <cstddef>

#include "runtime/base/run_error.h"

namespace tagsmith {

void raiseLocateFailure(const std::string& fullName, const HostLocation& where) {
  raiseError(*where.failure,
             {fullName, where.path.empty() ? where.directory : where.path, where.errnoValue});
}

void refuseIfAmbiguous(Notices& notices, const ResolvedName& name, const HostLocation& where) {
  if (where.candidates.empty()) return;
  std::string what = "ambiguous name, refused: it can mean ";
  for (std::size_t i = 0; i < where.candidates.size(); ++i) {
    if (i > 0) what += " or ";
    what += where.candidates[i];
  }
  notices.add(where.path, what);
  raiseLocateFailure(name.fullName, where);
}

HostLocation locateDirectoryOf(HostPaths& paths, Notices& notices, const ResolvedName& resolved) {
  HostLocation where = paths.directoryOf(resolved);
  refuseIfAmbiguous(notices, resolved, where);
  if (where.failure) raiseLocateFailure(resolved.fullName, where);
  return where;
}

std::string hostDirectoryOf(HostPaths& paths, Notices& notices, const ResolvedName& resolved) {
  return locateDirectoryOf(paths, notices, resolved).directory;
}

}  // namespace tagsmith
