// The program's only settings are the drive variables TAGSMITH_DRIVE_A to
// TAGSMITH_DRIVE_Z.  Any other variable that begins with TAGSMITH_ is most
// likely one of them mistyped (TAGSMITH_DRIVE_d, TAGSMITH_DIRVE_D), which
// would leave a drive unmapped without a word; each is named once:
//
//   tagsmith: TAGSMITH_DRIVE_d: no setting of this program, ignored;
//   did you mean TAGSMITH_DRIVE_D?
#pragma once

#include <string>
#include <string_view>

#include "runtime/base/notices.h"

namespace tagsmith {

// The known name nearest to `name`, or "TAGSMITH_DRIVE_<LETTER>" when no
// one drive's name is nearer than every other.
[[nodiscard]] std::string nearestSettingName(std::string_view name);

// `environment`: NAME=VALUE entries ending with a null, as environ.
void noteUnknownSettings(const char* const* environment, Notices& notices);

}  // namespace tagsmith
