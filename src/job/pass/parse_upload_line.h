// Cuts the UploadRecord out of one new upload-log line.
//
// The board writes a log line as "NAME UL PATH (SIZEb), DATE TIME".  The
// fields are found by searching for "UL", "(" and "," and by fixed offsets
// from them; nothing else in the line is checked.  A line of another shape
// either yields odd values or raises error 5 at one of the steps.  Every
// step is one statement handed to `statements`, so the error trap sees the
// step that failed; the echo lines go out at the steps that print them, so
// a failure leaves the lines of the earlier steps printed.
#pragma once

#include <functional>

#include "job/pass/upload_record.h"
#include "runtime/base/statements.h"
#include "runtime/base/text.h"

namespace tagsmith {

void parseUploadLine(const Text& logLine, UploadRecord& record, Statements& statements,
                     const std::function<void(const Text&)>& echo);

}  // namespace tagsmith
