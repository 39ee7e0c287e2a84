// The opening and closing screens that frame every run.
//
// The opening screen draws the banner on rows 1 to 8, confines the rest of
// the run to a text window on rows 9 to 24, announces the start, pauses and
// shows the centred processing message on row 12.  The closing screen
// announces the shut-down, pauses, clears the window, gives the whole screen
// back, rings the bell, prints the closing notice over the banner with its
// prompt and pauses a last time; the run then ends.
#pragma once

#include "job/job.h"

namespace tagsmith {

void showOpeningScreen(Job& job);
void showClosingScreen(Job& job);

}  // namespace tagsmith
