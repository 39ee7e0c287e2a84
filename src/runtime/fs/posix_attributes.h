// What a file carries besides its data on Linux: its owner and group, its
// permission bits and its extended attributes (an access list among them),
// all set through an open descriptor so that a name changed meanwhile
// cannot send them to another file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/fs/host_fs.h"

namespace tagsmith::posix {

HostResult<void> setOwner(HostHandle file, HostId owner, HostId group);
HostResult<void> setMode(HostHandle file, std::uint32_t mode);
HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file);
HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name);
HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                      const std::string& value);
HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name);
HostResult<void> removeExtendedAttributeAt(const std::string& path, const std::string& name);

}  // namespace tagsmith::posix
