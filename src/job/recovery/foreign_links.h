// Links under the names the program keeps its own files in.
//
// The new file list, the temporary log, the set-aside log, the backup and
// the records are files the program makes, and it never makes one as a
// link or gives one a second name.  A symbolic link found under such a
// name, or a file that has other names too (what `ln`, `cp -al` or a
// snapshot's restore leaves), is someone else's: read as the program's
// work, any file on the host would become a file list or an upload log,
// and written through, the file would be overwritten under its other
// names.  The name alone is removed before anything is created there, and
// the sysop is told.
#pragma once

#include "job/job.h"

namespace tagsmith {

void removeForeignName(Job& job, const PlacedName& name);

// An upload log that is a link is not rotated: its backup, temporary and
// set-aside logs live beside it, and renames cannot follow a link to
// another directory or disk.  Rotated here, the link would become a plain
// log, and the log it leads to (shared by other nodes, often) would keep
// its lines unmarked, to be tagged again.  The run stops before it touches
// anything and tells the sysop to run the program where the log lies: the
// upload lines name their directories by drive, from anywhere.
void refuseLinkedUploadLog(Job& job);

}  // namespace tagsmith
