// printInColour: the job's coloured screen line, as the two statements it
// is (the colour set, then the line printed), each under the trap on its
// own and both standing at the caller's place in the job's code.
#pragma once

#include "job/job.h"

namespace tagsmith {

void printInColour(Job& job, ColourNumber colour, const Text& line,
                   SourcePlace where = SourcePlace::here());

}  // namespace tagsmith
