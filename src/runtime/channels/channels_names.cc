// Deleting and renaming files by name, outside any channel.
#include <utility>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/errno_map.h"

namespace tagsmith {
namespace {

struct Match {
  std::string fullName;
  std::string hostPath;
};

std::string baseName(const std::string& hostPath) {
  return hostPath.substr(hostPath.rfind('/') + 1);
}

}  // namespace

void Channels::deleteFile(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  std::vector<Match> matches;
  if (resolved.isPattern) {
    int error = 0;
    const std::vector<std::string> found = paths_.matchPlainFiles(resolved.fullName, error);
    if (error == err::deviceUnavailable) raiseError(error);
    // A missing directory, like a pattern that matches nothing, is 53.
    if (error != 0 || found.empty()) raiseError(err::fileNotFound);
    const std::string directory = resolved.fullName.substr(0, resolved.fullName.rfind('\\') + 1);
    for (const std::string& path : found) {
      matches.push_back({directory + dosComponent(baseName(path)), path});
    }
  } else {
    const HostLocation where = paths_.locate(resolved.fullName);
    if (where.error == err::deviceUnavailable) raiseError(where.error);
    if (where.error != 0 || !where.exists || where.kind != HostKind::regular) {
      raiseError(err::fileNotFound);
    }
    matches.push_back({resolved.fullName, where.path});
  }
  // Each match in turn; what was deleted before a failure stays deleted.
  for (const Match& match : matches) {
    refuseIfOpen(match.fullName);
    // POSIX lets a read-only file be unlinked; DOS refused, and so do we.
    const HostStatus status = fs_.status(match.hostPath);
    if (status.error == 0 && !status.writable) raiseError(err::pathFileAccessError);
    const HostResult removed = fs_.remove(match.hostPath);
    if (!removed.ok()) raiseError(deleteErrorNumber(removed.error));
  }
}

void Channels::renameFile(const Text& from, const Text& to) {
  const auto fullNameOf = [&](const Text& name) {
    ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
    if (resolved.isPattern) raiseError(err::badFileName);
    refuseIfOpen(resolved.fullName);
    return std::move(resolved.fullName);
  };
  // The new name is looked at first, as the old run time did.
  const std::string newName = fullNameOf(to);
  const std::string oldName = fullNameOf(from);
  if (newName.front() != oldName.front()) raiseError(err::renameAcrossDisks);
  const HostLocation source = paths_.locate(oldName);
  if (source.error != 0) raiseError(source.error);
  if (!source.exists) raiseError(err::fileNotFound);
  const HostLocation target = paths_.locate(newName);
  if (target.error != 0) raiseError(target.error);
  // A target that is there already, in whatever spelling, was found by
  // locate and keeps its host name; the host's rename that never replaces
  // then refuses it, which is 58.
  const HostResult renamed = fs_.renameNoReplace(source.path, target.path);
  if (!renamed.ok()) raiseError(renameErrorNumber(renamed.error));
}

std::string Channels::hostPathOf(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  const HostLocation where = paths_.locate(resolved.fullName);
  return where.error == 0 && where.exists ? where.path : resolved.fullName;
}

}  // namespace tagsmith
