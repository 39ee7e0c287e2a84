#include "runtime/names/host_paths.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "runtime/base/ascii.h"
#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/names/dos_wildcards.h"
#include "runtime/names/host_join.h"

namespace tagsmith {
namespace {

// The host path of the first `count` components as they are spelled, or
// nothing when one of them cannot be taken as spelled (a wildcard, or an
// empty one).
std::optional<std::string> spelledPath(const std::string& root,
                                       const std::vector<NameComponent>& components,
                                       std::size_t count) {
  // Put together in one string: every lookup makes two of these.
  std::size_t size = root.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& spelling = components[i].spelling;
    if (spelling.empty() || hasWildcard(spelling)) return {};
    size += 1 + spelling.size();
  }
  std::string path;
  path.reserve(size);
  path += root;
  for (std::size_t i = 0; i < count; ++i) {
    if (path.empty() || path.back() != '/') path += '/';
    path += components[i].spelling;
  }
  return path;
}

// The errno of a directory that is there and cannot be read, which leaves
// the answer open; 0 for one that is not there, which means a path not
// found.
int unreadableDirectory(int errnoValue) {
  const Errno error(errnoValue);
  return error.missing() || error.notADirectory() ? 0 : errnoValue;
}

// The root, or a name that ends in a separator, names a directory and no
// file in it; DOS tells the caller the path was not found.
bool namesAFile(const std::vector<NameComponent>& components, HostLocation& location) {
  if (components.empty() || components.back().spelling.empty()) {
    location.failure = ErrorNumber::pathNotFound;
    return false;
  }
  return true;
}

// The drive and the directories' spellings, which the walk goes by.
std::string directoriesOf(const ResolvedName& name) {
  std::string directories(1, name.fullName.front());
  for (std::size_t i = 0; i + 1 < name.components.size(); ++i) {
    const NameComponent& component = name.components[i];
    directories += component.isHostName ? '/' : '\\';
    directories += component.spelling;
  }
  return directories;
}

}  // namespace

bool HostPaths::walkDirectories(const ResolvedName& name, HostLocation& location) {
  if (walked_ && !name.fullName.empty() && walked_->directories == directoriesOf(name)) {
    location.directory = walked_->directory;
    location.directoryStatus = walked_->directoryStatus;
    return namesAFile(name.components, location);
  }
  const bool walked = walkFromRoot(name, location);
  if (walked) keepWalk(name, location);
  return walked;
}

void HostPaths::keepWalk(const ResolvedName& name, const HostLocation& location) {
  if (sharing_) walked_ = Walked{directoriesOf(name), location.directory, location.directoryStatus};
}

bool HostPaths::walkFromRoot(const ResolvedName& name, HostLocation& location) {
  const std::string* root = name.fullName.empty() ? nullptr : drives_.rootOf(name.fullName.front());
  if (root == nullptr) {
    location.failure = ErrorNumber::deviceUnavailable;
    return false;
  }
  const std::vector<NameComponent>& components = name.components;
  const std::size_t directories = components.empty() ? 0 : components.size() - 1;
  // Directories that are there as spelled are the ones the walk would
  // take, whatever else their parents hold: one look answers for all.
  // A look, links not followed at the last: where the last is not there as
  // spelled, the walk that reaches its parent as spelled knows it from
  // this, whereas a status that finds nothing leaves open a link there
  // that leads nowhere, which as spelled would win over other spellings.
  std::optional<std::string> missingAsSpelled;
  if (std::optional<std::string> spelled = spelledPath(*root, components, directories);
      spelled && directories > 0) {
    const Look look = lookAt(fs_, *spelled);
    if (look.there && look.kind == HostKind::directory) {
      location.directory = std::move(*spelled);
      location.directoryStatus = look.statuses.file;
      return namesAFile(components, location);
    }
    if (look.clear && !look.there) missingAsSpelled = std::move(spelled);
  }
  location.directory = *root;
  for (std::size_t i = 0; i < directories; ++i) {
    const NameComponent& component = components[i];
    if (component.isHostName) {
      location.directory = joinHost(location.directory, component.spelling);
      location.directoryStatus.reset();
      continue;
    }
    const bool asGivenMissing =
        missingAsSpelled && joinHost(location.directory, component.spelling) == *missingAsSpelled;
    FoundEntry found = findEntry(fs_, location.directory, component, Presence::mustExist,
                                 asGivenMissing ? Looked::asGivenMissing : Looked::nothing);
    if (!found.candidates.empty()) {
      location.failure = ErrorNumber::pathFileAccessError;
      location.path = joinHost(location.directory, component.spelling);
      location.candidates = std::move(found.candidates);
      return false;
    }
    if (found.errnoValue != 0 || !found.entry || found.entry->kind != HostKind::directory) {
      location.failure = ErrorNumber::pathNotFound;
      location.errnoValue = unreadableDirectory(found.errnoValue);
      // The sysop is told the directory that is missing, or that is no
      // directory; one that could not be listed is named itself.
      if (found.errnoValue == 0) {
        location.path =
            joinHost(location.directory, found.entry ? found.entry->name : component.spelling);
      }
      return false;
    }
    location.directory = joinHost(location.directory, found.entry->name);
    location.directoryStatus =
        found.entry->statuses ? found.entry->statuses->file : std::optional<HostStatus>();
  }
  return namesAFile(components, location);
}

HostLocation HostPaths::locate(const ResolvedName& name, Presence presence) {
  return lookUp(name, presence, false);
}

HostLocation HostPaths::locateToMake(const ResolvedName& name) {
  return lookUp(name, Presence::mayBeAbsent, true);
}

HostLocation HostPaths::lookUp(const ResolvedName& name, Presence presence, bool toMake) {
  HostLocation location;
  // A name whose every component is there as spelled is found with one
  // look and no listing: each component's spelling as given wins.
  const std::string* root = name.fullName.empty() ? nullptr : drives_.rootOf(name.fullName.front());
  const std::vector<NameComponent>& components = name.components;
  // The directory as spelled, when the name was not there as spelled in it,
  // and what the looks there told of the name.
  std::optional<std::string> missingFrom;
  Looked looked = Looked::asGivenMissing;
  std::optional<FoundEntry> found;
  if (const std::optional<std::string> spelled =
          root ? spelledPath(*root, components, components.size()) : std::nullopt;
      spelled && !components.empty()) {
    const Look look = lookAt(fs_, *spelled);
    std::string directory = *spelledPath(*root, components, components.size() - 1);
    if (look.there) {
      location.directory = std::move(directory);
      location.path = *spelled;
      location.exists = true;
      location.kind = look.kind;
      location.statuses = look.statuses;
      directoriesAsSpelled_ = true;
      // The walk would have taken the directories as spelled, as the look
      // went through them.
      keepWalk(name, location);
      return location;
    }
    // A file reached under another spelling through the directories as
    // spelled tells that they are there, and the walk would take them: the
    // look at the directories is saved where they were there last time.
    // Where they were not, it comes first, so that a board whose log spells
    // its directories otherwise than its disk pays no look in vain.
    if (look.clear && directoriesAsSpelled_) {
      OtherSpellings others = lookAtOtherSpellings(fs_, directory, components.back());
      if (others.answered()) {
        location.directory = directory;
        keepWalk(name, location);
        found = std::move(others.found);
      } else if (others.clear) {
        looked = Looked::allMissing;
        if (toMake) {
          location.directory = std::move(directory);
          location.path = joinHost(location.directory, asciiLower(components.back().spelling));
          location.directoriesTrusted = true;
          return location;
        }
      }
    }
    if (look.clear) missingFrom = std::move(directory);
  }
  const NameComponent& last = name.components.back();
  if (!found) {
    const bool walked = walkDirectories(name, location);
    directoriesAsSpelled_ = walked && missingFrom == location.directory;
    if (!walked) return location;
    // Where the walk took the directories as spelled, the looks above have
    // already told what is not there as spelled.
    found = findEntry(fs_, location.directory, last, presence,
                      missingFrom == location.directory ? looked : Looked::nothing);
  }
  if (!found->candidates.empty()) {
    location.failure = ErrorNumber::pathFileAccessError;
    location.path = joinHost(location.directory, last.spelling);
    location.candidates = std::move(found->candidates);
  } else if (found->errnoValue != 0) {
    location.failure = ErrorNumber::pathNotFound;
    location.errnoValue = unreadableDirectory(found->errnoValue);
  } else if (found->entry) {
    location.path = joinHost(location.directory, found->entry->name);
    location.exists = true;
    location.kind = found->entry->kind;
    location.statuses = found->entry->statuses;
  } else {
    location.path = joinHost(location.directory, asciiLower(last.spelling));
  }
  return location;
}

HostResult<HostStatus> fileStatus(HostFileSystem& fs, const HostLocation& where) {
  if (where.statuses && where.statuses->file) return *where.statuses->file;
  return fs.status(where.path);
}

HostResult<HostStatus> directoryStatus(HostFileSystem& fs, const HostLocation& where) {
  if (where.directoryStatus) return *where.directoryStatus;
  return fs.status(where.directory);
}

HostLocation HostPaths::directoryOf(const ResolvedName& name) {
  HostLocation location;
  walkDirectories(name, location);
  return location;
}

namespace {

// Takes what a status of `location.path` told: whether something is there,
// and what.
bool takeStatus(HostLocation& location, const HostResult<HostStatus>& status) {
  if (!status.ok() || status.value.kind == HostKind::missing) return false;
  location.exists = true;
  location.kind = status.value.kind;
  return true;
}

}  // namespace

HostLocation HostPaths::locateAs(const ResolvedName& name, const std::string& spelling) {
  HostLocation location;
  if (!walkDirectories(name, location)) return location;
  location.path = joinHost(location.directory, spelling);
  takeStatus(location, fs_.status(location.path));
  return location;
}

HostLocation HostPaths::locateAsToMake(const ResolvedName& name, const std::string& spelling) {
  const std::string* root = name.fullName.empty() ? nullptr : drives_.rootOf(name.fullName.front());
  const std::vector<NameComponent>& components = name.components;
  const std::optional<std::string> directory =
      root && !components.empty() && directoriesAsSpelled_
          ? spelledPath(*root, components, components.size() - 1)
          : std::nullopt;
  if (!directory) return locateAs(name, spelling);
  HostLocation location;
  location.directory = *directory;
  location.path = joinHost(location.directory, spelling);
  // Found through the directories as spelled, it tells that they are
  // there, and the walk would take them.
  const HostResult<HostStatus> status = fs_.status(location.path);
  if (takeStatus(location, status)) return location;
  if (status.ok() || !Errno(status.errnoValue).missing()) return locateAs(name, spelling);
  location.directoriesTrusted = true;
  return location;
}

MatchedFiles HostPaths::matchPlainFiles(const ResolvedName& name) {
  HostLocation location;
  MatchedFiles matched;
  const NameComponent* last = name.components.empty() ? nullptr : &name.components.back();
  if (last && !hasWildcard(last->spelling)) {
    // A name without wildcards stands for the one file the lookup picks,
    // never for every host spelling of it.
    const HostLocation found = locate(name, Presence::mustExist);
    matched.failure = found.failure;
    if (found.exists && found.kind == HostKind::regular) matched.paths.push_back(found.path);
    return matched;
  }
  if (!walkDirectories(name, location)) {
    matched.failure = location.failure;
    return matched;
  }
  const WildcardPattern pattern(last->dos);
  std::vector<std::string> names;
  const HostResult<void> listed =
      fs_.list(location.directory, [&](std::string_view entry, HostKind kind) {
        if (kind != HostKind::regular) return;
        const std::string dos = dosComponent(entry);
        if (!dos.empty() && pattern.matches(dos)) names.emplace_back(entry);
      });
  if (!listed.ok()) {
    matched.failure = ErrorNumber::pathNotFound;
    return matched;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names)
    matched.paths.push_back(joinHost(location.directory, entry));
  return matched;
}

}  // namespace tagsmith
