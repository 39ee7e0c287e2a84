// Deleting a file the board may still be writing to.
//
// The board appends an upload's entry to a file list, and its line to a
// log, through a handle it may have opened before the run deletes that
// file and write through after it, into a file no name leads to any more.
// So other writers are held off first: once those that had the file open
// are done, no write can reach it unseen.  One that asks to open it
// meanwhile waits, and is let in while the file still has its name, so
// that a run killed after the deletion leaves no writer to it behind; one
// that comes at the moment of the deletion is let in after it, and what it
// writes is carried all the same.
#pragma once

#include "job/job.h"
#include "runtime/base/function_ref.h"
#include "runtime/channels/channel_number.h"

namespace tagsmith {

// How a file whose lines are carried goes: deleted as the job's own step,
// or dropped by the recovery, to which every failure is fatal.
enum class Removal { deleted, dropped };

// Removes the file open on input channel `channel` and closes it, each
// time its writers are held off having `carry` take what is left to read
// on the channel.
void removeWithWritersHeldOff(Job& job, ChannelNumber channel, Removal removal,
                              FunctionRef<void()> carry);

}  // namespace tagsmith
