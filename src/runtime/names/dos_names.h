// DOS file names: drives, the current directory and resolveFileName.
//
// A name the job gives ("ul.log", "D:\BBS\UPLOADS\files.bbs") is resolved
// afresh at every call into a full name: drive letter, colon, backslash path
// from the root, upper case, each component shortened to eight characters of
// name and three of extension.  Two names are the same file exactly when
// their full names are equal.  Beside the full name the resolution keeps
// every component as it was spelled, for the host lookup, which tries that
// spelling first.  Resolution is a pure function of the name and the
// DriveTable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/names/drive_table.h"

namespace tagsmith {

// One component of a resolved name, from the drive's root down.
struct NameComponent {
  // As the name spelled it; for a directory of the working directory, the
  // host's own name of it, taken as it is without a lookup.
  std::string spelling;
  std::string dos;  // its DOS form, as the full name holds it
  bool isHostName = false;
};

struct ResolvedName {
  std::string fullName;    // e.g. "C:\MAX\UL.LOG"
  bool isPattern = false;  // the last component holds "*" or "?"
  // Every component of the full name; a name that ends in a separator ends
  // in an empty one.
  std::vector<NameComponent> components;
};

// Raises 64 "Bad file name" or 68 "Device unavailable".
[[nodiscard]] ResolvedName resolveFileName(std::string_view name, const DriveTable& drives);

// "KYBD:", "SCRN:", "CONS:", "COM1:" ... "PIPE:" in any case, five or more
// characters with the colon fifth.
[[nodiscard]] bool isDeviceName(std::string_view name);

// The DOS form of one host name component: blanks, characters DOS refuses,
// wildcards and every dot but the last left out, upper case, shortened by
// the eight-and-three rule.  Empty when no DOS name can stand for it: it
// begins with a dot (a hidden file) or nothing is left.
[[nodiscard]] std::string dosComponent(std::string_view hostName);

// The first character of dosComponent(hostName), 0 when that is empty,
// found without making the form: a search through a directory of
// thousands of files makes the form only of names that may match.
[[nodiscard]] char dosInitial(std::string_view hostName);

}  // namespace tagsmith
