// KeptAttributes: what a new file list or upload log takes over from the
// file it replaces beyond its owner, group and mode: the access list that
// lets the board's other users (a DOS emulator's, often) write it, and the
// extended attributes that tools keep on it.
//
// Kept are the access list (system.posix_acl_access, copied as it is) and
// the user. and security. attributes.  trusted. ones are the host's and
// invisible to the board's user, as whom the run acts; other system. ones
// are no content of the file.  The list is given after the mode: a mode
// set after it would rewrite its mask.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/fs/access_list.h"
#include "runtime/fs/host_fs.h"

namespace tagsmith {

class KeptAttributes {
 public:
  // What of the file open as `model` a replacement keeps.  A file system
  // that keeps no attributes has none to keep.
  static KeptAttributes of(HostFileSystem& fs, HostHandle model);
  // The same of the file at `path`, opened to be read and closed again.
  static KeptAttributes of(HostFileSystem& fs, const std::string& path);

  // The permission bits for the new file, given the model's: with an
  // access list, a status shows its mask as the group's bits, and the
  // group is to have its group:: entry's rights instead, which is also
  // what the file keeps should the list not be taken.
  [[nodiscard]] std::uint32_t modeFor(std::uint32_t modelMode) const;
  // Gives `file` what was read, its mode set already.  What could not be
  // read or given, said in one line to the sysop; empty when all is kept.
  [[nodiscard]] std::string giveTo(HostFileSystem& fs, HostHandle file) const;

 private:
  struct Lost {
    std::string what;
    int errnoValue;
  };
  void read(HostFileSystem& fs, HostHandle model);
  [[nodiscard]] std::string describe(const std::string& name) const;

  // In the order they are given: the access list last, as the user.
  // attributes need the owner's write bit that the list may take away.
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::optional<AccessList> accessList_;
  int unread_ = 0;  // the errno the model's attributes were read with
};

}  // namespace tagsmith
