// A backup the board may still write into.
//
// Where the run cannot hold writers off the upload log (the log is another
// user's, or its file system keeps no leases), the board may have the log
// open when the rotation renames it to tgs.old, and write its line through
// that handle afterwards: into the backup, which the next run deletes
// first thing.  So such a rotation leaves its record behind, naming the
// backup, how far it was carried and how it began.  The next run sets
// what the backup gained since aside as tgs.new, and its rotation carries
// that as it carries a log the board started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "job/job.h"
#include "job/recovery/run_record.h"
#include "runtime/channels/channel_number.h"

namespace tagsmith {

// After a rotation that could not hold writers off the old log, open on
// `channel`: the record's last entry tells what the backup holds.
void recordUnguardedBackup(Job& job, ChannelNumber channel);

// Before the pass, from such an entry: the bytes the backup gained since,
// in a backup that still begins as it did and past the rest of a last line
// carried without its line end, are set aside as tgs.new and named in
// job.lateBackup.  A file written over the backup is left to the pass's
// deletion, as always.
void setAsideLateBackup(Job& job, const RunRecord& entry);

// The log set aside as tgs.new with inode `started`, of which the bytes
// from `from` are not carried yet, is this run's to carry (job.lateBackup):
// found under that name, or under the backup's, where a run cut short had
// not set it aside yet.  The record stays until the rotation has carried
// it.  Nothing for `started` 0.
void findLateBackup(Job& job, std::uint64_t started, std::int64_t from);

// How far past a line that was handled without its line end the bytes
// `ahead`, found at `from` in the log `name`, go on with that line: its
// line end, and anything written on it before, which is named, belong to
// the line handled.
[[nodiscard]] std::int64_t pastRestOfLine(Job& job, const std::string& ahead, std::int64_t from,
                                          const Text& name);
// How many bytes the rest of a line is looked for in.
inline constexpr std::size_t restOfLineLook = 4096;

}  // namespace tagsmith
