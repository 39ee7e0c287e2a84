// UploadRecord: what the job cuts out of one new upload-log line.
//
// The record lives for the whole run: each new log line overwrites it field
// by field, so a line whose parsing stops with an error leaves the later
// fields as the previous new line set them.  The file-list rewrite reads
// tagText, fileName and directory; the recovery of a failed file-list
// rename reads directory.
#pragma once

#include "runtime/base/text.h"

namespace tagsmith {

struct UploadRecord {
  int ulPos = 0;         // position of the "UL" marker, 0 when there is none
  Text uploaderField;    // name, separator and "UL"
  int parenPos = 0;      // position of the first "("
  Text uploadPath;       // everything between "UL" and "(", separators included
  int commaPos = 0;      // the comma in front of the date
  Text dateText;         // the nine characters of the date
  Text tagText;          // "Uploader: " name " on " date
  Text filePath;         // uploadPath without its two separators
  int separatorPos = 0;  // last backslash or slash in filePath, 0 when none
  Text fileName;         // what follows that separator
  Text directory;        // filePath up to and including that separator
};

}  // namespace tagsmith
