// runProgram: the program wired from its host parts, in one place.
//
// main hands it the real parts (the POSIX file system, the drives of the
// environment, the terminal's display, keyboard and clock); the job and
// screen harnesses hand it memory and fakes, so the tests run main's own
// wiring.
#pragma once

#include <cstddef>

#include "job/run_events.h"
#include "runtime/base/notices.h"
#include "runtime/channels/channels.h"
#include "runtime/console/clock.h"
#include "runtime/console/display.h"
#include "runtime/console/keyboard.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/drive_table.h"

namespace tagsmith {

struct ProgramHost {
  HostFileSystem& fileSystem;
  const DriveTable& drives;
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  // The tests make it small so that blocks end between a board's lines.
  std::size_t channelBlock = Channels::defaultBlockSize;
  // Nobody watches (--batch): no pause, no key wait, and the exit status
  // tells how the run ended.
  bool batch = false;
  // A line that cannot be done is left for the next run (--keep-going).
  bool keepGoing = false;
  // Under --batch, what gets the event lines written in place of the
  // screen (see RunEvents); none otherwise.
  RunEvents::Writer eventLines = {};
};

// The exit statuses of a run under --batch.  Without it every run ends
// with 0, as the callers of the program have always expected.
inline constexpr int doneStatus = 0;
inline constexpr int stoppedStatus = 1;  // a fatal report ended the run
inline constexpr int busyStatus = 3;     // another run held the board
inline constexpr int leftStatus = 4;     // --keep-going left a line for the next run

// Builds the console, the channels, the error trap and the job over `host`,
// runs the job to its end and gives the exit status.  What the run has to
// tell the sysop beyond its screen goes to `notices`, for the caller to
// write once the screen is given back.  Only the program's own end is
// caught here; whatever else is thrown passes through.
[[nodiscard]] int runProgram(const ProgramHost& host, Notices& notices);

}  // namespace tagsmith
