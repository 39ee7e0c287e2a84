// unifiedDiff: one file's change as `diff -u` writes it and `patch` reads it.
//
//   --- /srv/bbs/ul.log
//   +++ /srv/bbs/ul.log
//   @@ -2 +2 @@
//   -Jane Roe UL D:\UP\NEW.ZIP (512), 14 Mar 93
//   +*Jane Roe UL D:\UP\NEW.ZIP (512), 14 Mar 93
//
// A line is the bytes up to and with an LF, written as they are (a CR
// before the LF stays part of the line).  A file that appears or vanishes
// is named /dev/null on its missing side.  Lines are matched by patience:
// lines found once on each side anchor the match and the stretches between
// them are matched again, so a file list of thousands of entries with a few
// changed costs time in proportion to its length.  The result is a correct
// patch, not always the shortest one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tagsmith {

// Empty when both sides are the same.  Nothing stands for no file.
std::string unifiedDiff(std::string_view path, const std::optional<std::string>& before,
                        const std::optional<std::string>& after);

}  // namespace tagsmith
