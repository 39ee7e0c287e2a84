#include "runtime/fs/posix_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/fs/posix_call.h"

namespace tagsmith::posix {

HostResult<void> setOwner(HostHandle file, HostId owner, HostId group) {
  if (retryInterrupted([&] { return ::fchown(file.id(), owner, group); }) != 0) return failed();
  return {};
}

HostResult<void> setMode(HostHandle file, std::uint32_t mode) {
  if (retryInterrupted([&] { return ::fchmod(file.id(), mode); }) != 0) return failed();
  return {};
}

// Both reads ask for the size first; what grows in between (ERANGE) is
// asked for again.
HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file) {
  std::string names;
  for (;;) {
    const ssize_t needed = retryInterrupted([&] { return ::flistxattr(file.id(), nullptr, 0); });
    if (needed < 0) return failed();
    // Most lists have no attributes at all: nothing to read then.
    if (needed == 0) return std::vector<std::string>{};
    names.resize(static_cast<std::size_t>(needed));
    const ssize_t got =
        retryInterrupted([&] { return ::flistxattr(file.id(), names.data(), names.size()); });
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return failed();
    names.resize(static_cast<std::size_t>(got));
    break;
  }
  std::vector<std::string> list;
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    list.push_back(names.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return list;
}

HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name) {
  std::string value;
  for (;;) {
    const ssize_t needed =
        retryInterrupted([&] { return ::fgetxattr(file.id(), name.c_str(), nullptr, 0); });
    if (needed < 0) return failed();
    value.resize(static_cast<std::size_t>(needed));
    const ssize_t got = retryInterrupted(
        [&] { return ::fgetxattr(file.id(), name.c_str(), value.data(), value.size()); });
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return failed();
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                      const std::string& value) {
  if (retryInterrupted([&] {
        return ::fsetxattr(file.id(), name.c_str(), value.data(), value.size(), 0);
      }) != 0) {
    return failed();
  }
  return {};
}

HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name) {
  if (retryInterrupted([&] { return ::fremovexattr(file.id(), name.c_str()); }) != 0) {
    return failed();
  }
  return {};
}

HostResult<void> removeExtendedAttributeAt(const std::string& path, const std::string& name) {
  if (retryInterrupted([&] { return ::lremovexattr(path.c_str(), name.c_str()); }) != 0) {
    return failed();
  }
  return {};
}

}  // namespace tagsmith::posix
