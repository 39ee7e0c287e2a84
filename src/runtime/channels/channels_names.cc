// Deleting and renaming files by name, outside any channel.
#include <utility>
#include <vector>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/errno_map.h"
#include "runtime/channels/refusal_advice.h"

namespace tagsmith {
namespace {

struct Match {
  std::string fullName;
  HostLocation where;
};

std::string baseName(const std::string& hostPath) {
  return hostPath.substr(hostPath.rfind('/') + 1);
}

}  // namespace

void Channels::deleteFile(const PlacedName& name) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  std::vector<Match> matches;
  const ErrorContext named{resolved.fullName, {}, 0};
  if (resolved.isPattern) {
    const MatchedFiles found = paths_.matchPlainFiles(resolved);
    if (found.failure == ErrorNumber::deviceUnavailable) raiseError(*found.failure, named);
    // A missing directory, like a pattern that matches nothing, is 53.
    if (found.failure || found.paths.empty()) raiseError(ErrorNumber::fileNotFound, named);
    const std::string directory = resolved.fullName.substr(0, resolved.fullName.rfind('\\') + 1);
    for (const std::string& path : found.paths) {
      HostLocation where;
      where.path = path;
      matches.push_back({directory + dosComponent(baseName(path)), std::move(where)});
    }
  } else {
    const HostLocation where = locate(resolved, name.ends, Presence::mustExist);
    if (where.failure == ErrorNumber::deviceUnavailable)
      raiseLocateFailure(resolved.fullName, where);
    if (where.failure || !where.exists || where.kind != HostKind::regular) {
      raiseError(ErrorNumber::fileNotFound, {resolved.fullName, where.path, where.errnoValue});
    }
    matches.push_back({resolved.fullName, where});
  }
  // Each match in turn; what was deleted before a failure stays deleted.
  for (const Match& match : matches) {
    refuseIfOpen(match.fullName);
    removeHostFile(match.fullName, match.where.path, fileStatus(fs_, match.where), false);
  }
}

void Channels::removeHostFile(const std::string& fullName, const std::string& hostPath,
                              const HostResult<HostStatus>& status, bool dropping) {
  // POSIX lets a read-only file be unlinked; DOS refused, and so do we.
  if (status.ok() && !status.value.writable) {
    raiseError(ErrorNumber::pathFileAccessError,
               {fullName, hostPath, 0, readOnlyAdvice(status.value.mode)});
  }
  const HostResult<void> removed = fs_.remove(hostPath);
  if (!removed.ok() && !(dropping && Errno(removed.errnoValue).missing())) {
    raiseError(dropping ? ErrorNumber::pathFileAccessError : deleteErrorNumber(removed.errnoValue),
               {fullName, hostPath, removed.errnoValue});
  }
  vacated(fullName, hostPath);
}

void Channels::renameFile(const PlacedName& from, const PlacedName& to) {
  if (std::optional<RunError> refused = tryRenameFile(from, to)) {
    raiseError(refused->number, std::move(refused->context));
  }
}

std::optional<RunError> Channels::tryRenameFile(const PlacedName& from, const PlacedName& to) {
  aboutToWait();
  const auto resolve = [&](const PlacedName& name, bool target) {
    ResolvedName resolved = paths_.resolve(name.text.bytes());
    if (resolved.isPattern) raiseError(ErrorNumber::badFileName, {resolved.fullName, {}, 0});
    refuseIfOpen(resolved.fullName, target);
    return resolved;
  };
  // The new name is looked at first, as the old run time did.
  const ResolvedName newResolved = resolve(to, true);
  const ResolvedName oldResolved = resolve(from, true);
  const std::string& newName = newResolved.fullName;
  const std::string& oldName = oldResolved.fullName;
  if (newName.front() != oldName.front()) {
    raiseError(ErrorNumber::renameAcrossDisks, {newName, {}, 0});
  }
  // Most often both names are in one directory, walked down to once.
  const HostPaths::SharedWalk oneWalk(paths_);
  const HostLocation source = locate(oldResolved, from.ends, Presence::mustExist);
  if (source.failure) raiseLocateFailure(oldName, source);
  if (!source.exists) raiseError(ErrorNumber::fileNotFound, {oldName, source.path, 0});
  // A target the run did not vacate is looked for as the file it names:
  // the list a new one takes the place of is there, in whatever case.
  const HostLocation target = locateTarget(newResolved, to.ends, Presence::mustExist);
  if (target.failure) raiseLocateFailure(newName, target);
  // A target that is there already, in whatever spelling, was found by
  // the lookup and keeps its host name; the host's rename that never
  // replaces then refuses it, which is 58.
  const HostResult<void> renamed = fs_.renameNoReplace(source.path, target.path);
  if (!renamed.ok()) {
    // A vanished source is about the old name, and so is one the host may
    // not move (immutable or append-only, EPERM); every other refusal (the
    // target exists, most often) is about the new one.
    const ErrorNumber number = renameErrorNumber(renamed.errnoValue);
    const bool aboutSource =
        number == ErrorNumber::fileNotFound || Errno(renamed.errnoValue).notPermitted();
    return RunError{number,
                    {},
                    {aboutSource ? oldName : newName, aboutSource ? source.path : target.path,
                     renamed.errnoValue}};
  }
  vacated_.erase(newName);
  vacated(oldName, source.path);
  return std::nullopt;
}

std::string Channels::hostPathOfOpen(ChannelNumber channel) const {
  return openFile(channel, ErrorNumber::badFileNameOrNumber).hostPath;
}

std::string Channels::hostPathOf(const PlacedName& name) {
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  if (const std::optional<HostLocation> there = name.ends.find(fs_, resolved)) return there->path;
  const HostLocation where = paths_.locate(resolved, Presence::mustExist);
  return !where.failure && where.exists ? where.path : resolved.fullName;
}

}  // namespace tagsmith
