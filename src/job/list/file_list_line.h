// One line of a file list: does it name the upload, and how is it tagged.
//
// A file list has one description line per file, the file name in column
// 1.  The board writes a fresh entry as the name padded to 12 columns, a
// blank and the description; a download counter such as "[  12]" may
// stand between name and description, and other tools put a date or a
// size there.  The tagged line is the name padded to 13 columns, "[   0] ",
// the tag text, a blank and the line's description.
#pragma once

#include "job/pass/upload_record.h"
#include "runtime/base/text.h"

namespace tagsmith {

// True when the line is the file's entry: it begins with the whole file
// name, followed by a blank, a tab or the line end.  DOS names have no
// case, so the letters a to z match their capitals; no other byte is
// folded, since which bytes above 127 are letters depends on a code page
// the program is not told.  A line that begins with a longer name
// (FOO.ZIP2 for FOO.ZIP) names another file.
[[nodiscard]] bool namesFile(const Text& line, const Text& fileName);

// The line as the new file list holds it; the line must name the record's
// file, and its name keeps the line's own spelling.  Its description is
// what follows the file name, the blanks after it and a download counter
// (an opening "[", "(" or "<", only blanks and digits, the matching closing
// bracket and the one blank after it).  A line whose description begins
// with a run of tags ("Uploader: NAME on DATE", a blank after each) that
// holds the record's tag comes back unchanged, so a pass run again over the
// same uploads does not tag twice, also when one file had several.
[[nodiscard]] Text taggedLine(const Text& line, const UploadRecord& record);

}  // namespace tagsmith
