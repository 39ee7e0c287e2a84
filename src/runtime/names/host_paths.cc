#include "runtime/names/host_paths.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

std::string withCase(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    if (c >= from && c <= static_cast<char>(from + 25)) c = static_cast<char>(c - from + to);
  }
  return out;
}
std::string upperAscii(std::string_view text) {
  return withCase(text, 'a', 'A');
}
std::string lowerAscii(std::string_view text) {
  return withCase(text, 'A', 'a');
}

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
  for (const char c : upperAscii(text)) {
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

struct Found {
  int errnoValue = 0;  // of a directory that could not be listed
  std::optional<HostEntry> entry;
  std::vector<std::string> candidates;  // the host paths, when several answer
};

Found pickOne(std::vector<HostEntry>& answers, const std::string& directory) {
  Found found;
  if (answers.size() == 1) {
    found.entry = std::move(answers.front());
    return found;
  }
  for (const HostEntry& entry : answers) {
    found.candidates.push_back(joinHost(directory, entry.name));
  }
  return found;
}

// The host entry a component stands for in one host directory.
Found findEntry(HostFileSystem& fs, const std::string& directory, const NameComponent& component) {
  const std::string& spelling = component.spelling;
  // A wildcard is no name, and a doubled or final separator names nothing.
  if (spelling.empty() || hasWildcard(spelling)) return {};
  const HostResult<HostStatus> status = fs.status(joinHost(directory, spelling));
  if (status.ok() && status.value.kind != HostKind::missing) {
    return {0, HostEntry{spelling, status.value.kind}, {}};
  }
  const HostResult<std::vector<HostEntry>> listed = fs.list(directory);
  if (!listed.ok()) return {listed.errnoValue, {}, {}};
  const std::vector<HostEntry>& entries = listed.value;
  const std::string upperSpelling = upperAscii(spelling);
  const std::optional<NumericTail> tail = NumericTail::of(component.dos);
  std::vector<HostEntry> caseBlind;
  std::vector<HostEntry> shortForm;
  for (const HostEntry& entry : entries) {
    if (upperAscii(entry.name) == upperSpelling) {
      caseBlind.push_back(entry);
    } else if (caseBlind.empty() && (dosComponent(entry.name) == component.dos ||
                                     (tail && tail->standsFor(entry.name)))) {
      shortForm.push_back(entry);
    }
  }
  if (!caseBlind.empty()) return pickOne(caseBlind, directory);
  if (!shortForm.empty()) return pickOne(shortForm, directory);
  return {};
}

// The errno of a directory that is there and cannot be read, which leaves
// the answer open; 0 for one that is not there (ENOENT, ENOTDIR), which
// means a path not found.
int unreadableDirectory(int errnoValue) {
  return errnoValue == ENOENT || errnoValue == ENOTDIR ? 0 : errnoValue;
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

}  // namespace

bool HostPaths::walkDirectories(const ResolvedName& name, HostLocation& location) {
  const std::string* root = name.fullName.empty() ? nullptr : drives_.rootOf(name.fullName.front());
  if (root == nullptr) {
    location.failure = ErrorNumber::deviceUnavailable;
    return false;
  }
  location.directory = *root;
  const std::vector<NameComponent>& components = name.components;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    const NameComponent& component = components[i];
    if (component.isHostName) {
      location.directory = joinHost(location.directory, component.spelling);
      continue;
    }
    Found found = findEntry(fs_, location.directory, component);
    if (!found.candidates.empty()) {
      location.failure = ErrorNumber::pathFileAccessError;
      location.path = joinHost(location.directory, component.spelling);
      location.candidates = std::move(found.candidates);
      return false;
    }
    if (found.errnoValue != 0 || !found.entry || found.entry->kind != HostKind::directory) {
      location.failure = ErrorNumber::pathNotFound;
      location.errnoValue = unreadableDirectory(found.errnoValue);
      return false;
    }
    location.directory = joinHost(location.directory, found.entry->name);
  }
  // The root, or a name that ends in a separator, names a directory and no
  // file in it; DOS tells the caller the path was not found.
  if (components.empty() || components.back().spelling.empty()) {
    location.failure = ErrorNumber::pathNotFound;
    return false;
  }
  return true;
}

HostLocation HostPaths::locate(const ResolvedName& name) {
  HostLocation location;
  if (!walkDirectories(name, location)) return location;
  const NameComponent& last = name.components.back();
  Found found = findEntry(fs_, location.directory, last);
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
    location.path = joinHost(location.directory, lowerAscii(last.spelling));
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
  if (!walkDirectories(name, location)) {
    matched.failure = location.failure;
    return matched;
  }
  const NameComponent& last = name.components.back();
  if (!hasWildcard(last.spelling)) {
    // A name without wildcards stands for the one file the lookup picks,
    // never for every host spelling of it.
    const HostLocation found = locate(name);
    matched.failure = found.failure;
    if (found.exists && found.kind == HostKind::regular) matched.paths.push_back(found.path);
    return matched;
  }
  const HostResult<std::vector<HostEntry>> listed = fs_.list(location.directory);
  if (!listed.ok()) {
    matched.failure = ErrorNumber::pathNotFound;
    return matched;
  }
  const std::string patternFields = fieldForm(last.dos);
  for (const HostEntry& entry : listed.value) {
    if (entry.kind != HostKind::regular) continue;
    const std::string dos = dosComponent(entry.name);
    if (!dos.empty() && matchesPattern(patternFields, dos)) {
      matched.paths.push_back(joinHost(location.directory, entry.name));
    }
  }
  return matched;
}

}  // namespace tagsmith
