// Fuzz target: name resolution.  The first byte picks the current drive
// and directory, the rest is a name as the job could build it from a log
// line.  A name resolves into a full name without "." or "..", upper case,
// within the length limit, that resolves to itself again, or it raises 64
// or 68; its host path, when the lookup finds one, lies under the root of
// its drive.  The DOS form of a host name component is empty or a valid
// name that is its own DOS form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/names/dos_names.h"
#include "runtime/names/host_paths.h"
#include "testing/memory_fs.h"

namespace {

bool refused(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

void checkFullName(const std::string& full, bool isPattern) {
  if (full.size() < 3 || full.size() > 128 || full[1] != ':') __builtin_trap();
  if (full[2] != '\\' && full[2] != '/') __builtin_trap();
  std::size_t start = 3;
  bool wildcardInLast = false;
  while (start <= full.size()) {
    std::size_t end = full.find_first_of("\\/", start);
    if (end == std::string::npos) end = full.size();
    const std::string_view part(full.data() + start, end - start);
    if (part == "." || part == "..") __builtin_trap();
    for (const char c : part) {
      if ((c >= 'a' && c <= 'z') || refused(c)) __builtin_trap();
    }
    wildcardInLast = part.find_first_of("*?") != std::string_view::npos;
    start = end + 1;
  }
  if (wildcardInLast != isPattern) __builtin_trap();
}

void checkComponent(std::string_view hostName) {
  const std::string dos = tagsmith::dosComponent(hostName);
  if (dos.empty()) return;
  const std::size_t dot = dos.find('.');
  const std::size_t nameLength = dot == std::string::npos ? dos.size() : dot;
  if (nameLength == 0 || nameLength > 8) __builtin_trap();
  if (dot != std::string::npos &&
      (dos.size() - dot - 1 > 3 || dos.find('.', dot + 1) != std::string::npos)) {
    __builtin_trap();
  }
  if (tagsmith::dosComponent(dos) != dos) __builtin_trap();
}

// The board's disk: a few directories and files in both cases, and one
// beside the drives' roots that no name may reach.
tagsmith::MemoryFileSystem& disk() {
  static tagsmith::MemoryFileSystem fs;
  static const bool made = [] {
    fs.putFile("/board/ul.log", "");
    fs.putFile("/board/d/FILES/files.bbs", "");
    fs.putFile("/board/d/games/FILES.BBS", "");
    fs.putFile("/board/d/Long Directory Name/x.zip", "");
    fs.putFile("/secret/passwd", "");
    return true;
  }();
  (void)made;
  return fs;
}

// Whether the name must exist or may be absent, the host path stays
// inside its drive's root.
void checkHostPath(const tagsmith::ResolvedName& name, const tagsmith::DriveTable& drives) {
  tagsmith::HostPaths paths(disk(), drives);
  for (const tagsmith::Presence presence :
       {tagsmith::Presence::mustExist, tagsmith::Presence::mayBeAbsent}) {
    const tagsmith::HostLocation where = paths.locate(name, presence);
    if (where.failure) continue;
    const std::string* root = drives.rootOf(name.fullName[0]);
    if (root == nullptr || !where.path.starts_with(*root + "/")) __builtin_trap();
    for (const std::string_view bad : {"/../", "/./", "//"}) {
      if ((where.path + "/").find(bad) != std::string::npos) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<std::string> currentPaths[] = {
      {}, {"BBS"}, {"bbs", "Uploads Area"}, {"A", "B", "C", "D"}};
  tagsmith::DriveTable drives;
  drives.roots['C' - 'A'] = "/board";
  drives.roots['D' - 'A'] = "/board/d";
  drives.currentDrive = (data[0] & 4) != 0 ? 'D' : 'C';
  drives.setCurrentPath(currentPaths[data[0] & 3]);
  const std::string_view name(reinterpret_cast<const char*>(data) + 1, size - 1);
  checkComponent(name);
  tagsmith::ResolvedName resolved;
  try {
    resolved = tagsmith::resolveFileName(name, drives);
  } catch (const tagsmith::RunError& error) {
    if (error.number != tagsmith::ErrorNumber::badFileName &&
        error.number != tagsmith::ErrorNumber::deviceUnavailable) {
      __builtin_trap();
    }
    return 0;
  }
  checkFullName(resolved.fullName, resolved.isPattern);
  const tagsmith::ResolvedName again = tagsmith::resolveFileName(resolved.fullName, drives);
  if (again.fullName != resolved.fullName || again.isPattern != resolved.isPattern)
    __builtin_trap();
  checkHostPath(resolved, drives);
  return 0;
}
