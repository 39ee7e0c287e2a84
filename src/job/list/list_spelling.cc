#include "job/list/list_spelling.h"

#include "job/vocabulary.h"
#include "runtime/base/ascii.h"

namespace tagsmith {

std::optional<std::uint64_t> capitalsOf(std::string_view hostName) {
  const std::string_view list = fileName::fileList.bytes();
  if (hostName.size() != list.size()) return std::nullopt;
  std::uint64_t capitals = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (asciiLower(hostName[i]) != list[i]) return std::nullopt;
    if (hostName[i] != list[i]) capitals |= std::uint64_t{1} << i;
  }
  return capitals;
}

std::string spellingWithCapitals(std::uint64_t capitals) {
  std::string spelling(fileName::fileList.bytes());
  for (std::size_t i = 0; i < spelling.size(); ++i) {
    if ((capitals >> i & 1U) != 0) spelling[i] = asciiUpper(spelling[i]);
  }
  return spelling;
}

}  // namespace tagsmith
