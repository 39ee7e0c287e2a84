// BoardUser: the run as the board's own user.
//
// Started as root, the run gives root up for the user and group that own
// the board's directory before it touches a file: a log line can then
// never steer it to a file that user could not write, and every file it
// creates belongs to the board.  Started as anyone else, it stays who it
// is.
#pragma once

#include "runtime/base/notices.h"
#include "runtime/base/text.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/host_paths.h"

namespace tagsmith {

class BoardUser {
 public:
  BoardUser(HostFileSystem& fs, const DriveTable& drives, Notices& notices);

  // Run as root, becomes for good the user and group that own the host
  // directory holding `name`, unless root owns it too; run as anyone else,
  // does nothing.  When that user cannot be become, the notices say so and
  // it is 70; a directory that cannot be looked at is 75.
  void becomeOwnerOfDirectoryOf(const Text& name);

 private:
  HostFileSystem& fs_;
  HostPaths paths_;
  Notices& notices_;
};

}  // namespace tagsmith
