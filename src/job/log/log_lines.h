// What a line of the upload log is to the job: processed (marked with a
// leading "*"), blank, or a new upload.
#pragma once

#include "runtime/base/text.h"

namespace tagsmith {

[[nodiscard]] bool isMarked(const Text& line);
// The line with its mark; a marked line as it is.
[[nodiscard]] Text markedLine(const Text& line);
// A line of blanks and tabs only, or none at all.
[[nodiscard]] bool isBlank(const Text& line);
// A new upload: neither marked nor blank.  A blank line is no upload: it is
// carried into the new log as it is, like a processed line, so that a stray
// line end in the log never stops a run.
[[nodiscard]] bool isNewUpload(const Text& line);

}  // namespace tagsmith
