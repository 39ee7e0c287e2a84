#include "runtime/names/host_spellings.h"

#include <optional>
#include <utility>
#include <vector>

#include "runtime/base/ascii.h"
#include "runtime/base/host_errno.h"
#include "runtime/names/dos_wildcards.h"
#include "runtime/names/host_join.h"

namespace tagsmith {

Look lookAt(HostFileSystem& fs, const std::string& path) {
  const HostResult<HostStatus> entry = fs.linkStatus(path);
  if (!entry.ok()) return {Errno(entry.errnoValue).missing(), false, HostKind::missing, {}};
  if (entry.value.kind != HostKind::link) {
    return {true, true, entry.value.kind, {entry.value, entry.value}};
  }
  const HostResult<HostStatus> target = fs.status(path);
  if (target.ok()) return {true, true, target.value.kind, {entry.value, target.value}};
  if (!Errno(target.errnoValue).missing()) return {false, false, HostKind::missing, {}};
  return {true, true, HostKind::other, {entry.value, std::nullopt}};
}

OtherSpellings lookAtOtherSpellings(HostFileSystem& fs, const std::string& directory,
                                    const NameComponent& component) {
  const std::string& spelling = component.spelling;
  std::vector<std::string> others;
  if (std::string upper = asciiUpper(spelling); upper != spelling) others.push_back(upper);
  if (std::string lower = asciiLower(spelling);
      lower != spelling && lower != asciiUpper(spelling)) {
    others.push_back(lower);
  }
  std::vector<std::pair<std::string, Look>> answers;
  for (const std::string& other : others) {
    const Look look = lookAt(fs, joinHost(directory, other));
    if (!look.clear) return {false, {}};
    if (look.there && (answers.empty() || !answers.front().second.sameFileAs(look))) {
      answers.emplace_back(other, look);
    }
  }
  if (answers.size() == 1) {
    const auto& [spelled, look] = answers.front();
    return {true, {0, HostEntry{spelled, look.kind, look.statuses}, {}}};
  }
  if (answers.size() > 1) {
    // Upper case sorts before lower: the sysop reads them in byte order.
    return {
        true,
        {0, {}, {joinHost(directory, answers[0].first), joinHost(directory, answers[1].first)}}};
  }
  return {};
}

FoundEntry findEntry(HostFileSystem& fs, const std::string& directory,
                     const NameComponent& component, Presence presence, Looked looked) {
  const std::string& spelling = component.spelling;
  // A wildcard is no name, and a doubled or final separator names nothing.
  if (spelling.empty() || hasWildcard(spelling)) return {};
  if (looked == Looked::nothing) {
    const Look given = lookAt(fs, joinHost(directory, spelling));
    if (!given.clear) return searchDirectory(fs, directory, component);
    if (given.there) return {0, HostEntry{spelling, given.kind, given.statuses}, {}};
  }
  if (looked != Looked::allMissing) {
    OtherSpellings others = lookAtOtherSpellings(fs, directory, component);
    if (!others.clear) return searchDirectory(fs, directory, component);
    if (others.answered()) return std::move(others.found);
  }
  if (presence == Presence::mayBeAbsent) return {};
  return searchDirectory(fs, directory, component);
}

}  // namespace tagsmith
