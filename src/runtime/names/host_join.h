// A host path from a directory and one entry in it.  Every host path the
// name lookup makes is put together here, so a drive's root given with or
// without its final "/" leads to the same paths.
#pragma once

#include <string>
#include <string_view>

namespace tagsmith {

inline std::string joinHost(const std::string& directory, std::string_view name) {
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path += directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace tagsmith
