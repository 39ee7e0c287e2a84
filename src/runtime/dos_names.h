// DOS file names: drives, the current directory and resolveFileName.
//
// A name the job gives ("ul.log", "D:\BBS\UPLOADS\files.bbs") is resolved
// afresh at every call into a full name: drive letter, colon, backslash path
// from the root, upper case, each component shortened to eight characters of
// name and three of extension.  Two names are the same file exactly when
// their full names are equal.  Resolution is a pure function of the name and
// the DriveTable.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

// Which host directory each drive letter stands for, and where we are.
struct DriveTable {
  // roots[0] is A:, roots[25] is Z:.  A drive without a root does not exist.
  std::array<std::optional<std::string>, 26> roots{};
  char currentDrive = 'Z';
  // The current directory of the current drive in DOS form, upper case, no
  // leading or trailing backslash ("" for the root), e.g. "BBS\UPLOADS".
  std::string currentDirectory;

  // The current drive when no drive holds the working directory: it is no
  // letter, so it never has a root and every relative name fails with 68.
  static constexpr char noCurrentDrive = '@';

  // Drive letters from TAGSMITH_DRIVE_A .. TAGSMITH_DRIVE_Z (Z: is "/"
  // unless set).  The current drive is the one whose root is the deepest
  // ancestor of the working directory; its current directory is the rest of
  // the working directory in DOS form (see dosComponent).
  [[nodiscard]] static DriveTable fromEnvironment(
      const std::string& workingDirectory, const std::function<const char*(const char*)>& getenv);

  // The host directory of drive letter A to Z, null when the drive
  // does not exist.
  [[nodiscard]] const std::string* rootOf(char drive) const;
};

struct ResolvedName {
  std::string fullName;    // e.g. "C:\MAX\UL.LOG"
  bool isPattern = false;  // the last component holds "*" or "?"
};

// Raises 64 "Bad file name" or 68 "Device unavailable".
[[nodiscard]] ResolvedName resolveFileName(std::string_view name, const DriveTable& drives);

// "KYBD:", "SCRN:", "CONS:", "COM1:" ... "PIPE:" in any case, five or more
// characters with the colon fifth.
[[nodiscard]] bool isDeviceName(std::string_view name);

// The DOS form of one host name component: upper case, shortened by the
// eight-and-three rule.  Empty when no DOS name can stand for it: it begins
// with a dot, holds a refused character, a wildcard or a backslash, or has a
// second dot.
[[nodiscard]] std::string dosComponent(std::string_view hostName);

}  // namespace tagsmith
