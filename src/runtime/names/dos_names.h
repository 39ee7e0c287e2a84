// DOS file names: drives, the current directory and resolveFileName.
//
// A name the job gives ("ul.log", "D:\BBS\UPLOADS\files.bbs") is resolved
// afresh at every call into a full name: drive letter, colon, backslash path
// from the root, upper case, each component shortened to eight characters of
// name and three of extension.  Two names are the same file exactly when
// their full names are equal.  Resolution is a pure function of the name and
// the DriveTable.
#pragma once

#include <string>
#include <string_view>

#include "runtime/names/drive_table.h"

namespace tagsmith {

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
