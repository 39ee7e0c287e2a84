// Lists and logs with more than one name.
//
// A files.bbs or ul.log that is a hard link shares its file with another
// name: areas given one list by `ln`, or a snapshot of the board made by
// `cp -al`.  The replacement gives this name a new file, so from then on
// the names differ, which is right for the snapshot and wrong for the
// areas; nothing tells the two apart.  The replacement goes ahead, and the
// sysop is told: of a list as it is about to be replaced (a list without
// the upload's entry stays as it is), of the log at the start of the pass,
// before any list is tagged.
#pragma once

#include "job/job.h"

namespace tagsmith {

// The list of the upload's directory, open for its copy, and the upload
// log, open for the pass; nothing for a file that has one name.
void tellOtherNamesOfList(Job& job);
void tellOtherNamesOfLog(Job& job);

}  // namespace tagsmith
