// The job's vocabulary: the files it works on, the channels it holds them
// on and the colours of its screen, each named once.
#pragma once

#include <chrono>

#include "runtime/base/text.h"
#include "runtime/channels/channel_number.h"
#include "runtime/console/console_state.h"
#include "runtime/fs/host_fs.h"

namespace tagsmith {

// The board's files.  The logs lie in the current directory; the lists lie
// in an upload's directory, so they are joined to it.
namespace fileName {
inline const Text uploadLog = "ul.log";
// The pass writes the new upload log here before it takes the log's name.
inline const Text temporaryLog = "tgs.log";
// The upload log of the run before.
inline const Text logBackup = "tgs.old";
// An upload log the board started while a run was rotating.
inline const Text setAsideLog = "tgs.new";
inline const Text fileList = "files.bbs";
// The tagged copy of a directory's list, before it takes the list's name.
inline const Text newFileList = "filesa.bbs";
// What a run records of a step the next run must recognise if it is cut
// short: beside the list being replaced (where the new list cannot carry
// the record itself: see list_record.h), and beside the logs.
inline const Text listRecord = "filesa.rec";
inline const Text logRecord = "tgs.rec";
}  // namespace fileName

// Which file each channel holds.  The pass keeps the upload log and the
// temporary log open for its whole length; a list copy and each step of
// the rotation take channels 2 and 3 for their span.
namespace channel {
inline constexpr ChannelNumber uploadLog{1};
inline constexpr ChannelNumber passLog{4};
// The list a copy reads.  Free between copies: after a missing list the
// handler's way on depends on the end test of this channel while free.
inline constexpr ChannelNumber fileList{2};
inline constexpr ChannelNumber newFileList{3};
// The temporary log as the rotation reads or extends it, and the log it is
// compared with or takes lines from.
inline constexpr ChannelNumber rotatedLog{2};
inline constexpr ChannelNumber otherLog{3};
// A record, read or written whole between the steps above.
inline constexpr ChannelNumber record{5};
}  // namespace channel

// How long a run waits for a process that has a file open for writing
// before it holds other writers off the file.  The board opens, appends
// and closes within milliseconds: ten seconds is far beyond that, and
// short enough for a sysop watching the screen.  A writer kept waiting by
// a hold is let in by the kernel after its lease-break time anyway (45
// seconds by default, /proc/sys/fs/lease-break-time), and then writes
// where the run may no longer look: so the run holds writers off only for
// its own short steps, never across an upload's copy, and a last log line
// is only looked at (no patience), never waited for.
// While it waits, the run looks again every millisecond: a look is one
// system call, and a board's write is over within a few of them.
namespace writers {
inline constexpr WriterWait wait{std::chrono::milliseconds{10000}, std::chrono::milliseconds{1}};
}  // namespace writers

// The screen's colours.
namespace colour {
inline constexpr ColourNumber white{7};
inline constexpr ColourNumber lightBlue{9};
inline constexpr ColourNumber lightGreen{10};
inline constexpr ColourNumber lightRed{12};
inline constexpr ColourNumber yellow{14};
inline constexpr ColourNumber brightWhite{15};
}  // namespace colour

}  // namespace tagsmith
