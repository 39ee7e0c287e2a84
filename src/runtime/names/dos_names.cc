#include "runtime/names/dos_names.h"

#include <algorithm>
#include <vector>

#include "runtime/base/ascii.h"
#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

constexpr std::size_t maxFullName = 128;
constexpr int maxNamePart = 8;
constexpr int maxExtension = 3;

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

bool isRefused(char c) {
  // Every byte of every name the run looks up comes here: a switch, where
  // a search of the list per byte cost a call.
  switch (c) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
      return true;
    default:
      return static_cast<unsigned char>(c) < 0x20;
  }
}

bool isWildcard(char c) {
  return c == '*' || c == '?';
}

// Appends the component upper-cased and cut to eight-and-three.  A name part
// that runs past eight characters gets a dot put in front of its ninth, so
// the tail becomes the extension; a dot after that is a second dot and the
// name is refused.  Extension characters past the third are dropped, as DOS
// always did.  False on a second dot.
bool appendShortened(std::string_view component, std::string& out) {
  int namePart = 0;
  int extension = 0;
  bool dotSeen = false;
  for (const char c : component) {
    if (c == '.') {
      if (dotSeen) return false;
      dotSeen = true;
      out += '.';
    } else if (!dotSeen && namePart < maxNamePart) {
      out += asciiUpper(c);
      ++namePart;
    } else if (!dotSeen) {
      dotSeen = true;
      out += '.';
      out += asciiUpper(c);
      extension = 1;
    } else if (extension < maxExtension) {
      out += asciiUpper(c);
      ++extension;
    }
  }
  return true;
}

// The current directory of a drive, null when the drive does not exist.
const std::vector<std::string>* currentPathOf(char drive, const DriveTable& drives) {
  static const std::vector<std::string> root;
  if (drives.rootOf(drive) == nullptr) return nullptr;
  return drive == drives.currentDrive ? &drives.currentPath : &root;
}

}  // namespace

ResolvedName resolveFileName(std::string_view name, const DriveTable& drives) {
  std::size_t at = 0;
  char drive = drives.currentDrive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = asciiUpper(name[0]);
    at = 2;
  }
  // The name as given: it has no full name yet.
  const auto refuse = [&](ErrorNumber number) { raiseError(number, {std::string(name), {}, 0}); };
  std::string full{drive, ':'};
  ResolvedName resolved;
  std::vector<NameComponent>& components = resolved.components;
  // Where each component of the full name begins, so that ".." can take
  // back the last one together with its separator.
  std::vector<std::size_t> starts;
  // Room for them all at once: the run resolves a name in nearly every
  // statement that touches a file.
  const std::size_t most =
      static_cast<std::size_t>(std::count_if(name.begin(), name.end(), isSeparator)) +
      drives.currentPath.size() + 2;
  components.reserve(most);
  starts.reserve(most);
  if (at < name.size() && isSeparator(name[at])) {
    full += name[at++];
  } else {
    const std::vector<std::string>* directory = currentPathOf(drive, drives);
    if (directory == nullptr) refuse(ErrorNumber::deviceUnavailable);
    full += '\\';
    for (const std::string& hostName : *directory) {
      starts.push_back(full.size());
      components.push_back({hostName, dosComponent(hostName), true});
      full += components.back().dos;
      full += '\\';
    }
  }

  while (at < name.size()) {
    std::size_t end = at;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string_view component = name.substr(at, end - at);
    const bool separated = end < name.size();
    at = separated ? end + 1 : end;
    for (const char c : component) {
      if (isRefused(c)) refuse(ErrorNumber::badFileName);
    }
    // "." and ".." at the very end count as if a separator followed them:
    // both simply vanish from the full name with whatever they undo.
    if (component == ".") continue;
    if (component == "..") {
      if (starts.empty()) refuse(ErrorNumber::badFileName);
      full.resize(starts.back());
      starts.pop_back();
      components.pop_back();
      continue;
    }
    if (!component.empty() && component.front() == '.') refuse(ErrorNumber::badFileName);
    starts.push_back(full.size());
    if (!appendShortened(component, full)) refuse(ErrorNumber::badFileName);
    components.push_back({std::string(component), full.substr(starts.back()), false});
    if (separated) full += name[end];
  }
  // A name that ends in a separator names the directory and no file in it.
  if (isSeparator(full.back())) components.push_back({});

  if (full.size() > maxFullName) refuse(ErrorNumber::badFileName);
  const std::size_t lastStart = full.find_last_of("\\/") + 1;
  for (std::size_t i = lastStart; i < full.size(); ++i) {
    if (isWildcard(full[i])) resolved.isPattern = true;
  }
  resolved.fullName = std::move(full);
  return resolved;
}

bool isDeviceName(std::string_view name) {
  static constexpr std::string_view devices[] = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                 "LPT1", "LPT2", "LPT3", "PIPE"};
  if (name.size() < 5 || name[4] != ':') return false;
  std::string head;
  for (const char c : name.substr(0, 4)) head += asciiUpper(c);
  for (const std::string_view device : devices) {
    if (head == device) return true;
  }
  return false;
}

std::string dosComponent(std::string_view hostName) {
  // Dot names are the host's hidden files; none of them is reachable from
  // the program.
  if (hostName.empty() || hostName.front() == '.') return {};
  // What a DOS name cannot hold is left out, as DOS emulators shorten long
  // names; the last dot is the one that starts the extension.
  const std::size_t lastDot = hostName.rfind('.');
  std::string kept;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const char c = hostName[i];
    if (c == ' ' || isRefused(c) || isSeparator(c) || isWildcard(c)) continue;
    if (c == '.' && i != lastDot) continue;
    kept += c;
  }
  if (kept.empty() || kept.front() == '.') return {};
  const std::size_t dot = kept.find('.');
  std::string dos;
  // A long name part before an extension is cut, not given a second dot.
  const std::string_view name = std::string_view(kept).substr(0, dot);
  appendShortened(dot == std::string::npos ? name : name.substr(0, maxNamePart), dos);
  if (dot != std::string::npos) appendShortened(std::string_view(kept).substr(dot), dos);
  return dos;
}

char dosInitial(std::string_view hostName) {
  if (hostName.empty() || hostName.front() == '.') return 0;
  const std::size_t lastDot = hostName.rfind('.');
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    const char c = hostName[i];
    if (c == ' ' || isRefused(c) || isSeparator(c) || isWildcard(c)) continue;
    if (c == '.' && i != lastDot) continue;
    // The extension's dot first means no name is left.
    return c == '.' ? 0 : asciiUpper(c);
  }
  return 0;
}

}  // namespace tagsmith
