// What a refusal comes from, told to the sysop beside the error's number:
// "Permission denied" alone says neither whose right is missing nor
// where, and a read-only list looks like any other access error.
//
//   Permission denied: user 1001, whom this run acts as, has no write right
//   in the directory /srv/bbs/files/up (owner user 0, group 0, mode 0755)
#pragma once

#include <cstdint>
#include <string>

#include "runtime/fs/host_fs.h"

namespace tagsmith {

// For a file the program refuses to change because no write bit is set.
[[nodiscard]] std::string readOnlyAdvice(std::uint32_t mode);

// For EACCES on `hostPath`: the first of the file, its directory and the
// directories above that lacks a right the run needs (read and write on a
// file; search, and write, on its directory; search above), judged by the
// owner's bits for the user the run acts as and by the group's or others'
// bits for anyone else.  Where none is found to lack one, the file or its
// directory is described all the same.  Empty when the host tells nothing.
[[nodiscard]] std::string missingRightAdvice(HostFileSystem& fs, const std::string& hostPath);

}  // namespace tagsmith
