// The name operations the recovery from an interrupted run needs.

#include <cerrno>
#include <memory>
#include <utility>

#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"

namespace tagsmith {

Channels::ClosedFile Channels::locateClosedFile(const PlacedName& name) {
  ResolvedName resolved = paths_.resolve(name.text.bytes());
  if (resolved.isPattern) raiseError(ErrorNumber::badFileName, {resolved.fullName, {}, 0});
  refuseIfOpen(resolved.fullName);
  HostLocation where = locate(resolved, name.ends, Presence::mustExist);
  if (where.failure) raiseLocateFailure(resolved.fullName, where);
  if (!where.exists || where.kind != HostKind::regular) {
    raiseError(ErrorNumber::fileNotFound, {resolved.fullName, where.path, 0});
  }
  return {std::move(resolved.fullName), std::move(where)};
}

bool Channels::exists(const PlacedName& name) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  const HostLocation where = locate(resolved, name.ends, Presence::mayBeAbsent);
  if (where.failure == ErrorNumber::deviceUnavailable) raiseLocateFailure(resolved.fullName, where);
  if (where.unreadable()) {
    raiseError(ErrorNumber::pathFileAccessError,
               {resolved.fullName, where.directory, where.errnoValue});
  }
  return !where.failure && where.exists && where.kind == HostKind::regular;
}

void Channels::dropFile(const PlacedName& name) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  if (resolved.isPattern) raiseError(ErrorNumber::badFileName, {resolved.fullName, {}, 0});
  refuseIfOpen(resolved.fullName);
  const HostLocation where = locate(resolved, name.ends, Presence::mayBeAbsent);
  if (where.failure == ErrorNumber::deviceUnavailable) raiseLocateFailure(resolved.fullName, where);
  const auto refuse = [&](int errnoValue) {
    raiseError(ErrorNumber::pathFileAccessError, {resolved.fullName, where.path, errnoValue});
  };
  if (where.unreadable()) refuse(where.errnoValue);
  if (where.failure || !where.exists) return;
  if (where.kind != HostKind::regular) refuse(0);
  removeHostFile(resolved.fullName, where.path, fileStatus(fs_, where), true);
}

}  // namespace tagsmith
