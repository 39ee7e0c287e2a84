#include "job/list/shared_names.h"

#include <string>

#include "job/list/list_names.h"

namespace tagsmith {
namespace {

void tellOtherNames(Job& job, const PlacedName& name, const char* advice) {
  Statements& run = job.run;
  Channels::FileNames names;
  run.statement([&] { names = job.channels.namesOf(name); });
  if (names.count < 2) return;
  run.statement([&] {
    job.notices.add(names.hostPath,
                    "it had " + std::to_string(names.count) +
                        " names (hard links); it is replaced under this one alone, so they now "
                        "differ; " +
                        advice);
  });
}

}  // namespace

void tellOtherNamesOfList(Job& job) {
  tellOtherNames(job, oldListOf(job),
                 "areas that share a list should share it by a symbolic link, which is "
                 "followed");
}

// A log that is a symbolic link is not rotated through it: the program
// runs where the log lies.
void tellOtherNamesOfLog(Job& job) {
  tellOtherNames(job, fileName::uploadLog,
                 "nodes that share a log should share it by a symbolic link and run the "
                 "program where the log lies");
}

}  // namespace tagsmith
