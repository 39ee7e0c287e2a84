// The file list and the new one, as an interrupted replacement or the
// board writing meanwhile leaves them.
//
// The old list is deleted before the new one takes its name.  A run cut
// short in between leaves the new list alone.  And the board, appending an
// upload's entry while the old name is free, starts a list of its own
// under it.  In this run, where the rename then meets it moments after the
// deletion, its lines are added to the new list, each once.  A file found
// there by a later run may as well be the sysop's (a sorted copy, a
// backup): it stays the list, and the new one is kept aside, never merged.
#pragma once

#include "job/job.h"

namespace tagsmith {

// Before a copy: completes what an interrupted replacement left.
void recoverNewList(Job& job);

// The handler's recovery from the file-list rename's "File already
// exists": deletes the old list the first time, and the next times takes
// the lines of the list the board started since into the new list before
// that one goes too.
void makeWayForNewList(Job& job);

}  // namespace tagsmith
