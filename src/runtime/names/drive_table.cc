// DriveTable::fromEnvironment: the drive letters a run starts with.
#include "runtime/names/drive_table.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "runtime/names/dos_names.h"

namespace tagsmith {
namespace {

std::vector<std::string> hostComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string_view::npos) end = path.size();
    if (end > from) parts.emplace_back(path.substr(from, end - from));
    from = end + 1;
  }
  return parts;
}

// An absolute host path without ".", "..", doubled or trailing slashes,
// worked out on the text alone: the table is read before any file is
// touched, and a root must compare equal to the working directory it
// holds whatever way the sysop wrote it.  A relative path is taken from
// `base`, as a shell would take it from the directory it was started in.
std::vector<std::string> normalisedComponents(const std::string& base, std::string_view path) {
  std::vector<std::string> parts;
  if (path.empty() || path.front() != '/') parts = normalisedComponents("/", base);
  for (std::string& part : hostComponents(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string joined(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string path;
  for (const std::string& part : parts) path += "/" + part;
  return path;
}

}  // namespace

const std::string* DriveTable::rootOf(char drive) const {
  if (drive < 'A' || drive > 'Z') return nullptr;
  const auto& root = roots[static_cast<std::size_t>(drive - 'A')];
  return root ? &*root : nullptr;
}

bool DriveTable::setCurrentPath(std::vector<std::string> hostNames) {
  std::string directory;
  for (const std::string& name : hostNames) {
    const std::string dos = dosComponent(name);
    if (dos.empty()) return false;
    if (!directory.empty()) directory += '\\';
    directory += dos;
  }
  currentDirectory = std::move(directory);
  currentPath = std::move(hostNames);
  return true;
}

DriveTable DriveTable::fromEnvironment(const std::string& workingDirectory,
                                       const std::function<const char*(const char*)>& getenv,
                                       HostFileSystem& fs) {
  DriveTable table;
  std::array<std::vector<std::string>, 26> rootParts;
  for (std::size_t i = 0; i < table.roots.size(); ++i) {
    const char letter = static_cast<char>('A' + i);
    const std::string variable = std::string("TAGSMITH_DRIVE_") + letter;
    const char* value = getenv(variable.c_str());
    if (value == nullptr && letter == 'Z') value = "/";
    // Set but empty takes the drive away; that is how a sysop hides Z:.
    if (value == nullptr || *value == '\0') continue;
    // A root given through a symbolic link still holds the working
    // directory; one the host cannot resolve (not there yet) is taken as
    // written.
    const std::string asked = value[0] == '/' ? value : workingDirectory + "/" + value;
    const HostResult<std::string> real = fs.realPath(asked);
    rootParts[i] = normalisedComponents(workingDirectory, real.ok() ? real.value : value);
    table.roots[i] = joined(rootParts[i]);
  }

  // The deepest root that holds the working directory makes its drive the
  // current one; on equal roots the earlier letter wins, so a drive the
  // sysop names beats the Z: default.  A drive from which some directory
  // on the way has no DOS name cannot be current.
  const std::vector<std::string> working = normalisedComponents("/", workingDirectory);
  table.currentDrive = noCurrentDrive;
  std::size_t bestDepth = 0;
  for (std::size_t i = 0; i < table.roots.size(); ++i) {
    const std::vector<std::string>& root = rootParts[i];
    if (!table.roots[i] || root.size() > working.size()) continue;
    if (table.currentDrive != noCurrentDrive && root.size() <= bestDepth) continue;
    if (!std::equal(root.begin(), root.end(), working.begin())) continue;
    if (!table.setCurrentPath(
            {working.begin() + static_cast<std::ptrdiff_t>(root.size()), working.end()})) {
      continue;
    }
    table.currentDrive = static_cast<char>('A' + i);
    bestDepth = root.size();
  }
  return table;
}

}  // namespace tagsmith
