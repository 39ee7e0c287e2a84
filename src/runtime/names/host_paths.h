// HostPaths: from a resolved DOS full name to a path on the host.
//
// Host names are matched without regard to case: a DOS component matches a
// host entry whose DOS form (dosComponent) equals it.  An exact
// case-insensitive match wins; among several, the first in byte order.  So a
// board kept in lower case on a case-sensitive disk, and host directories
// with long names, are both reachable.  A file the program creates gets the
// lower-case form of its DOS name.
//
// Nothing is remembered between calls, so files that other processes create
// or remove meanwhile are always seen.  A lookup costs one status call per
// component, and a listing of the directory only when no entry bears the
// component's own upper-case spelling.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/dos_names.h"

namespace tagsmith {

struct HostLocation {
  // Why the name cannot be located: 76 when a directory on the way is
  // missing or is not a directory, 68 when the drive is not mapped.
  std::optional<ErrorNumber> failure;
  std::string path;       // host path of the file, or of the name to create
  std::string directory;  // host path of the directory that holds it
  bool exists = false;    // an entry of that name (any kind) is there
  HostKind kind = HostKind::missing;
  // The host's errno when the failure came from a directory on the way
  // that is there but could not be listed.
  int errnoValue = 0;
  // The host could not tell whether the name exists.
  bool unreadable() const { return errnoValue != 0; }
};

struct MatchedFiles {
  std::vector<std::string> paths;
  std::optional<ErrorNumber> failure;  // as in HostLocation
};

class HostPaths {
 public:
  HostPaths(HostFileSystem& fs, const DriveTable& drives) : fs_(fs), drives_(drives) {}

  const DriveTable& drives() const { return drives_; }

  // A full name that ends in a separator names no file: error 76.
  HostLocation locate(const std::string& fullName);

  // The host paths of the plain files matching the last component of a
  // pattern full name ("*" and "?", name and extension matched apart as DOS
  // does), in byte order.  A name without wildcards gives at most the one
  // file locate finds.
  MatchedFiles matchPlainFiles(const std::string& fullName);

 private:
  HostFileSystem& fs_;
  const DriveTable& drives_;
};

}  // namespace tagsmith
