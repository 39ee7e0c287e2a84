// DriveTable: which host directory each DOS drive letter stands for, and
// which drive and directory the run is in.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/fs/host_fs.h"

namespace tagsmith {

// Which host directory each drive letter stands for, and where we are.
struct DriveTable {
  // roots[0] is A:, roots[25] is Z:.  A drive without a root does not exist.
  // Set them in a loop, as fromEnvironment does: g++ 12.2 at -O2 tests
  // whether roots[3] is set before it zeroes the table, with or without a
  // "{}", in `DriveTable t; t.roots[2] = "/a"; t.roots[3] = "/b"; return t;`
  // (not inlined, on a dirty stack), and so loses D:.
  std::array<std::optional<std::string>, 26> roots;
  char currentDrive = 'Z';
  // The current directory of the current drive in DOS form, upper case, no
  // leading or trailing backslash ("" for the root), e.g. "BBS\UPLOADS".
  std::string currentDirectory;
  // The same directories as the host names them, from the drive's root down
  // ({"bbs", "Uploads Area"}).  The working directory is taken by these
  // names, never looked up again by its DOS form: a sibling whose long name
  // has the same short form is another board.
  std::vector<std::string> currentPath;

  // The current drive when no drive holds the working directory: it is no
  // letter, so it never has a root and every relative name fails with 68.
  static constexpr char noCurrentDrive = '@';

  // Drive letters from TAGSMITH_DRIVE_A .. TAGSMITH_DRIVE_Z (Z: is "/"
  // unless set).  The current drive is the one whose root is the deepest
  // ancestor of the working directory; its current directory is the rest of
  // the working directory in DOS form (see dosComponent).  The working
  // directory comes from the host with every link resolved, so each root
  // is resolved through `fs` the same way before they are compared.
  [[nodiscard]] static DriveTable fromEnvironment(
      const std::string& workingDirectory, const std::function<const char*(const char*)>& getenv,
      HostFileSystem& fs);

  // The host directory of drive letter A to Z, null when the drive
  // does not exist.
  [[nodiscard]] const std::string* rootOf(char drive) const;

  // Makes the host directories below the current drive's root the current
  // directory.  False, and nothing changed, when one of them has no DOS
  // name.
  bool setCurrentPath(std::vector<std::string> hostNames);

  friend bool operator==(const DriveTable&, const DriveTable&) = default;
};

}  // namespace tagsmith
