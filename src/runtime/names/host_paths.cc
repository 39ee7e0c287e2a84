#include "runtime/names/host_paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "runtime/base/ascii.h"
#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

std::string joinHost(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool hasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// What a numeric-tail name keeps of a host name: upper case, with blanks,
// dots and the characters DOS refuses left out.
std::string tailLetters(std::string_view text) {
  std::string out;
  for (const char c : asciiUpper(text)) {
    const bool refused = static_cast<unsigned char>(c) < 0x20 ||
                         std::string_view("\"+,:;<=>[]|*?\\/ .").find(c) != std::string_view::npos;
    if (!refused) out += c;
  }
  return out;
}

// A short name of the form DOS emulators show long host names in: letters,
// a "~" and digits, perhaps an extension ("UPLOAD~1", "READ~12.TXT").
struct NumericTail {
  std::string letters;
  std::string extension;

  static std::optional<NumericTail> of(std::string_view dos) {
    const std::size_t dot = dos.find('.');
    const std::string_view name = dos.substr(0, dot);
    const std::size_t tilde = name.rfind('~');
    if (tilde == std::string_view::npos || tilde == 0 || tilde + 1 == name.size()) return {};
    if (name.find_first_not_of("0123456789", tilde + 1) != std::string_view::npos) return {};
    return NumericTail{std::string(name.substr(0, tilde)),
                       dot == std::string_view::npos ? "" : std::string(dos.substr(dot + 1))};
  }

  // The host name can be shown under this short name: its letters begin
  // with ours, and its extension's are ours.
  bool standsFor(std::string_view hostName) const {
    if (hostName.empty() || hostName.front() == '.') return false;
    const std::size_t dot = hostName.rfind('.');
    const std::string base = tailLetters(hostName.substr(0, dot));
    const std::string ext =
        dot == std::string_view::npos ? "" : tailLetters(hostName.substr(dot + 1)).substr(0, 3);
    return base.starts_with(letters) && ext == extension;
  }
};

// An entry found in a host directory.
struct HostEntry {
  std::string name;
  HostKind kind = HostKind::other;
};

struct Found {
  int errnoValue = 0;  // of a directory that could not be listed
  std::optional<HostEntry> entry;
  std::vector<std::string> candidates;  // the host paths, when several answer
};

// What a listing keeps of a directory: only the entries that answer to
// the component, however large the directory is.
Found pickOne(std::vector<HostEntry>& answers, const std::string& directory) {
  Found found;
  if (answers.size() == 1) {
    found.entry = std::move(answers.front());
    return found;
  }
  // The host hands entries over in its own order; the sysop reads them in
  // byte order.
  std::sort(answers.begin(), answers.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  for (const HostEntry& entry : answers) {
    found.candidates.push_back(joinHost(directory, entry.name));
  }
  return found;
}

// The entry a component stands for when no entry has its exact spelling:
// one reading of the directory, streamed.
Found searchEntry(HostFileSystem& fs, const std::string& directory,
                  const NameComponent& component) {
  const std::optional<NumericTail> tail = NumericTail::of(component.dos);
  const char initial = component.dos.empty() ? '\0' : component.dos.front();
  std::vector<HostEntry> caseBlind;
  std::vector<HostEntry> shortForm;
  const HostResult<void> listed = fs.list(directory, [&](std::string_view name, HostKind kind) {
    if (equalsIgnoringAsciiCase(name, component.spelling)) {
      caseBlind.push_back({std::string(name), kind});
    } else if (caseBlind.empty() &&
               ((dosInitial(name) == initial && dosComponent(name) == component.dos) ||
                (tail && tail->standsFor(name)))) {
      shortForm.push_back({std::string(name), kind});
    }
  });
  if (!listed.ok()) return {listed.errnoValue, {}, {}};
  if (!caseBlind.empty()) return pickOne(caseBlind, directory);
  if (!shortForm.empty()) return pickOne(shortForm, directory);
  return {};
}

// What the host tells of one spelling of a name: whether an entry is
// there, and which file it is.  `clear` is false when the host could not
// say (a failure other than ENOENT): only a reading of the directory
// answers then.
struct Look {
  bool clear = true;
  bool there = false;
  HostKind kind = HostKind::missing;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool sameFileAs(const Look& other) const {
    return (device != 0 || inode != 0) && device == other.device && inode == other.inode;
  }
};

// A plain file or a directory costs one look at the entry; a link, a second
// one at where it leads.  A link that leads nowhere is an entry all the
// same, of no kind a lookup takes, as a listing tells it.
Look lookAt(HostFileSystem& fs, const std::string& path) {
  const HostResult<HostStatus> entry = fs.linkStatus(path);
  if (!entry.ok()) return {Errno(entry.errnoValue).missing(), false, HostKind::missing, 0, 0};
  if (entry.value.kind != HostKind::link) {
    return {true, true, entry.value.kind, entry.value.device, entry.value.inode};
  }
  const HostResult<HostStatus> target = fs.status(path);
  if (target.ok()) return {true, true, target.value.kind, target.value.device, target.value.inode};
  if (!Errno(target.errnoValue).missing()) return {false, false, HostKind::missing, 0, 0};
  return {true, true, HostKind::other, entry.value.device, entry.value.inode};
}

// The host entry a component stands for in one host directory.  Its
// spelling as given wins; else its spellings in upper and in lower case,
// the ones DOS tools and this program make, are looked at.  Only when none
// of the three is there and the name must be does the directory's listing
// answer.  `asGivenMissing`: the host has told already that the spelling
// as given is not there.
Found findEntry(HostFileSystem& fs, const std::string& directory, const NameComponent& component,
                Presence presence, bool asGivenMissing = false) {
  const std::string& spelling = component.spelling;
  // A wildcard is no name, and a doubled or final separator names nothing.
  if (spelling.empty() || hasWildcard(spelling)) return {};
  if (!asGivenMissing) {
    const Look given = lookAt(fs, joinHost(directory, spelling));
    if (!given.clear) return searchEntry(fs, directory, component);
    if (given.there) return {0, HostEntry{spelling, given.kind}, {}};
  }
  std::vector<std::string> others;
  if (std::string upper = asciiUpper(spelling); upper != spelling) others.push_back(upper);
  if (std::string lower = asciiLower(spelling);
      lower != spelling && lower != asciiUpper(spelling)) {
    others.push_back(lower);
  }
  std::vector<std::pair<std::string, Look>> answers;
  for (const std::string& other : others) {
    const Look look = lookAt(fs, joinHost(directory, other));
    if (!look.clear) return searchEntry(fs, directory, component);
    if (look.there && (answers.empty() || !answers.front().second.sameFileAs(look))) {
      answers.emplace_back(other, look);
    }
  }
  if (answers.size() == 1) {
    return {0, HostEntry{answers.front().first, answers.front().second.kind}, {}};
  }
  if (answers.size() > 1) {
    // Upper case sorts before lower: the sysop reads them in byte order.
    return {0, {}, {joinHost(directory, answers[0].first), joinHost(directory, answers[1].first)}};
  }
  if (presence == Presence::mayBeAbsent) return {};
  return searchEntry(fs, directory, component);
}

// The host path of the first `count` components as they are spelled, or
// nothing when one of them cannot be taken as spelled (a wildcard, or an
// empty one).
std::optional<std::string> spelledPath(const std::string& root,
                                       const std::vector<NameComponent>& components,
                                       std::size_t count) {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& spelling = components[i].spelling;
    if (spelling.empty() || hasWildcard(spelling)) return {};
    path = joinHost(path, spelling);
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

// DOS matches a wildcard name field by field, the name part padded to eight
// and the extension to three: "*" fills the rest of its field with "?", and
// "?" matches the padding too, so "A?" finds A and AB, and "*" alone only
// names without an extension.
std::string fieldForm(std::string_view dosName) {
  const std::size_t dot = dosName.find('.');
  const auto field = [](std::string_view part, std::size_t width) {
    std::string out;
    for (const char c : part) {
      if (out.size() == width) break;
      if (c == '*') {
        out.resize(width, '?');
        break;
      }
      out += c;
    }
    out.resize(width, ' ');
    return out;
  };
  return field(dosName.substr(0, dot), 8) +
         field(dot == std::string_view::npos ? "" : dosName.substr(dot + 1), 3);
}

bool matchesPattern(const std::string& patternFields, std::string_view dosName) {
  const std::string nameFields = fieldForm(dosName);
  for (std::size_t i = 0; i < nameFields.size(); ++i) {
    if (patternFields[i] != '?' && patternFields[i] != nameFields[i]) return false;
  }
  return true;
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

}  // namespace

bool HostPaths::walkDirectories(const ResolvedName& name, HostLocation& location) {
  const std::string* root = name.fullName.empty() ? nullptr : drives_.rootOf(name.fullName.front());
  if (root == nullptr) {
    location.failure = ErrorNumber::deviceUnavailable;
    return false;
  }
  const std::vector<NameComponent>& components = name.components;
  const std::size_t directories = components.empty() ? 0 : components.size() - 1;
  // Directories that are there as spelled are the ones the walk would
  // take, whatever else their parents hold: one status answers for all.
  if (const std::optional<std::string> spelled = spelledPath(*root, components, directories);
      spelled && directories > 0) {
    const HostResult<HostStatus> status = fs_.status(*spelled);
    if (status.ok() && status.value.kind == HostKind::directory) {
      location.directory = *spelled;
      return namesAFile(components, location);
    }
  }
  location.directory = *root;
  for (std::size_t i = 0; i < directories; ++i) {
    const NameComponent& component = components[i];
    if (component.isHostName) {
      location.directory = joinHost(location.directory, component.spelling);
      continue;
    }
    Found found = findEntry(fs_, location.directory, component, Presence::mustExist);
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
  }
  return namesAFile(components, location);
}

HostLocation HostPaths::locate(const ResolvedName& name, Presence presence) {
  HostLocation location;
  // A name whose every component is there as spelled is found with one
  // look and no listing: each component's spelling as given wins.
  const std::string* root = name.fullName.empty() ? nullptr : drives_.rootOf(name.fullName.front());
  const std::vector<NameComponent>& components = name.components;
  // The directory as spelled, when the name was not there as spelled in it.
  std::optional<std::string> missingFrom;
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
      return location;
    }
    if (look.clear) missingFrom = std::move(directory);
  }
  if (!walkDirectories(name, location)) return location;
  const NameComponent& last = name.components.back();
  // Where the walk took the directories as spelled, the look above has
  // already told that the last component is not there as spelled.
  Found found =
      findEntry(fs_, location.directory, last, presence, missingFrom == location.directory);
  if (!found.candidates.empty()) {
    location.failure = ErrorNumber::pathFileAccessError;
    location.path = joinHost(location.directory, last.spelling);
    location.candidates = std::move(found.candidates);
  } else if (found.errnoValue != 0) {
    location.failure = ErrorNumber::pathNotFound;
    location.errnoValue = unreadableDirectory(found.errnoValue);
  } else if (found.entry) {
    location.path = joinHost(location.directory, found.entry->name);
    location.exists = true;
    location.kind = found.entry->kind;
  } else {
    location.path = joinHost(location.directory, asciiLower(last.spelling));
  }
  return location;
}

HostLocation HostPaths::directoryOf(const ResolvedName& name) {
  HostLocation location;
  walkDirectories(name, location);
  return location;
}

HostLocation HostPaths::locateAs(const ResolvedName& name, const std::string& spelling) {
  HostLocation location;
  if (!walkDirectories(name, location)) return location;
  location.path = joinHost(location.directory, spelling);
  const HostResult<HostStatus> status = fs_.status(location.path);
  if (status.ok() && status.value.kind != HostKind::missing) {
    location.exists = true;
    location.kind = status.value.kind;
  }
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
  const std::string patternFields = fieldForm(last->dos);
  std::vector<std::string> names;
  const HostResult<void> listed =
      fs_.list(location.directory, [&](std::string_view entry, HostKind kind) {
        if (kind != HostKind::regular) return;
        const std::string dos = dosComponent(entry);
        if (!dos.empty() && matchesPattern(patternFields, dos)) names.emplace_back(entry);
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
