// Files kept aside: a file under one of the program's own names that no
// record shows to be the program's finished work, and that may hold the
// only copy of something, is neither merged nor deleted.  It goes under
// the first free name of the form STEM.001 to STEM.999 beside it, and the
// sysop is told its new name and why.
#pragma once

#include <string_view>

#include "job/job.h"

namespace tagsmith {

// `stem` is the name to number, with the directory it lies in.
void keepAside(Job& job, const PlacedName& name, const Text& stem, std::string_view why);

}  // namespace tagsmith
