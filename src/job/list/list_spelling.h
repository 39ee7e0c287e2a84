// The host spelling of an upload's list, as the record of its replacement
// keeps it: which letters of "files.bbs" are capitals.  A run that finds
// the old list deleted and the new one unpublished gives the new one the
// old one's spelling, as the run that was cut short would have: a board
// that opens FILES.BBS by that exact name finds its list again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

// Nothing for a list under another name (the file at a link's end).
[[nodiscard]] std::optional<std::uint64_t> capitalsOf(std::string_view hostName);
[[nodiscard]] std::string spellingWithCapitals(std::uint64_t capitals);

}  // namespace tagsmith
