// The real file lists of the fixtures beside the project, by file name and
// bytes, in name order; none where the fixtures are not there.  The folder
// comes from the build (TAGSMITH_FIXTURES).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tagsmith {

inline std::vector<std::pair<std::string, std::string>> realFileLists() {
  const std::filesystem::path folder = std::filesystem::path(TAGSMITH_FIXTURES) / "real";
  std::vector<std::pair<std::string, std::string>> lists;
  if (!std::filesystem::is_directory(folder)) return lists;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(file.path(), std::ios::binary);
    lists.emplace_back(file.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::sort(lists.begin(), lists.end());
  return lists;
}

}  // namespace tagsmith
