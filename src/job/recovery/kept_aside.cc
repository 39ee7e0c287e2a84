#include "job/recovery/kept_aside.h"

#include <cstdio>
#include <string>

namespace tagsmith {

void keepAside(Job& job, const PlacedName& name, const Text& stem, std::string_view why) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text keptAs;
  for (int number = 1; number <= 999; ++number) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03d", number);
    keptAs = stem + suffix;
    // Any entry takes the name, a link that leads nowhere too: the rename
    // never replaces what is there.
    if (run.condition([&] { return channels.entryKind(keptAs) == HostKind::missing; })) break;
  }
  run.statement([&] { channels.renameFile(name, keptAs); });
  run.statement([&] { channels.syncDirectoryOf(keptAs); });
  run.statement([&] { job.notices.add(channels.hostPathOf(keptAs), std::string(why)); });
}

}  // namespace tagsmith
