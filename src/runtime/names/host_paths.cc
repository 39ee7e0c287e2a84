#include "runtime/names/host_paths.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}
bool isWildcard(char c) {
  return c == '*' || c == '?';
}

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

struct Found {
  int errnoValue = 0;  // of a directory that could not be listed
  std::optional<HostEntry> entry;
};

// The host entry a DOS component stands for in one host directory.
Found findEntry(HostFileSystem& fs, const std::string& directory, std::string_view component) {
  // Host entries are only ever known by their DOS form, so a component that
  // is not a DOS form itself (it holds a wildcard) matches nothing.
  if (dosComponent(component) != component) return {};
  // The name as given needs no listing: it is an exact match, and of all
  // the spellings of one name in different case it sorts first, capitals
  // coming before small letters.  The lower-case spelling proves nothing on
  // its own: a "Files.bbs" beside "files.bbs" sorts first and must win, and
  // only the listing can show whether one is there.
  const HostResult<HostStatus> status = fs.status(joinHost(directory, component));
  if (status.ok() && status.value.kind != HostKind::missing) {
    return {0, HostEntry{std::string(component), status.value.kind}};
  }
  const HostResult<std::vector<HostEntry>> listed = fs.list(directory);
  if (!listed.ok()) return {listed.errnoValue, {}};
  const HostEntry* shortened = nullptr;
  for (const HostEntry& entry : listed.value) {
    if (upperAscii(entry.name) == component) return {0, entry};
    if (shortened == nullptr && dosComponent(entry.name) == component) shortened = &entry;
  }
  if (shortened != nullptr) return {0, *shortened};
  return {};
}

struct Walked {
  std::optional<ErrorNumber> failure;
  int errnoValue = 0;     // of a directory on the way that could not be listed
  std::string directory;  // host path of the directory holding the last component
  std::string_view last;
};

// Follows the directories of a full name down from its drive's root.
Walked walkDirectories(HostFileSystem& fs, const DriveTable& drives, std::string_view fullName) {
  Walked walked;
  const std::string* root = fullName.empty() ? nullptr : drives.rootOf(fullName.front());
  if (root == nullptr) {
    walked.failure = ErrorNumber::deviceUnavailable;
    return walked;
  }
  walked.directory = *root;
  // A full name begins with its drive, a colon and the separator of the root.
  std::string_view rest = fullName.substr(std::min<std::size_t>(3, fullName.size()));
  for (;;) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    if (end == rest.size()) break;
    const Found found = findEntry(fs, walked.directory, rest.substr(0, end));
    if (found.errnoValue != 0 || !found.entry || found.entry->kind != HostKind::directory) {
      walked.failure = ErrorNumber::pathNotFound;
      walked.errnoValue = found.errnoValue;
      return walked;
    }
    walked.directory = joinHost(walked.directory, found.entry->name);
    rest.remove_prefix(end + 1);
  }
  // A name that ends in a separator names a directory and no file in it;
  // DOS tells the caller the path was not found.
  if (rest.empty()) walked.failure = ErrorNumber::pathNotFound;
  walked.last = rest;
  return walked;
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

HostLocation HostPaths::locate(const std::string& fullName) {
  HostLocation location;
  const Walked walked = walkDirectories(fs_, drives_, fullName);
  location.failure = walked.failure;
  location.errnoValue = walked.errnoValue;
  location.directory = walked.directory;
  if (location.failure) return location;
  const Found found = findEntry(fs_, walked.directory, walked.last);
  if (found.errnoValue != 0) {
    location.failure = ErrorNumber::pathNotFound;
    location.errnoValue = found.errnoValue;
  } else if (found.entry) {
    location.path = joinHost(walked.directory, found.entry->name);
    location.exists = true;
    location.kind = found.entry->kind;
  } else {
    location.path = joinHost(walked.directory, lowerAscii(walked.last));
  }
  return location;
}

MatchedFiles HostPaths::matchPlainFiles(const std::string& fullName) {
  const Walked walked = walkDirectories(fs_, drives_, fullName);
  MatchedFiles matched;
  matched.failure = walked.failure;
  if (matched.failure) return matched;
  if (std::none_of(walked.last.begin(), walked.last.end(), isWildcard)) {
    // A name without wildcards stands for the one file the lookup picks,
    // never for every host spelling of it.
    const Found found = findEntry(fs_, walked.directory, walked.last);
    if (found.errnoValue != 0) matched.failure = ErrorNumber::pathNotFound;
    if (found.entry && found.entry->kind == HostKind::regular) {
      matched.paths.push_back(joinHost(walked.directory, found.entry->name));
    }
    return matched;
  }
  const HostResult<std::vector<HostEntry>> listed = fs_.list(walked.directory);
  if (!listed.ok()) {
    matched.failure = ErrorNumber::pathNotFound;
    return matched;
  }
  const std::string patternFields = fieldForm(walked.last);
  for (const HostEntry& entry : listed.value) {
    if (entry.kind != HostKind::regular) continue;
    const std::string dos = dosComponent(entry.name);
    if (!dos.empty() && matchesPattern(patternFields, dos)) {
      matched.paths.push_back(joinHost(walked.directory, entry.name));
    }
  }
  return matched;
}

}  // namespace tagsmith
