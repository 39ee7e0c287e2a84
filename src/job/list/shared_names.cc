#include "job/list/shared_names.h"

#include <string>

#include "job/vocabulary.h"

namespace tagsmith {
namespace {

// The file open on `channel` is the one the replacement parts from its
// other names: the list the copy read, the log the pass reads.
void tellOtherNames(Job& job, ChannelNumber channel, const char* advice) {
  Statements& run = job.run;
  Channels::FileNames names;
  run.statement([&] { names = job.channels.namesOfOpen(channel); });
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
  tellOtherNames(job, channel::fileList,
                 "areas that share a list should share it by a symbolic link, which is "
                 "followed");
}

// A log that is a symbolic link is not rotated through it: the program
// runs where the log lies.
void tellOtherNamesOfLog(Job& job) {
  tellOtherNames(job, channel::uploadLog,
                 "nodes that share a log should share it by a symbolic link and run the "
                 "program where the log lies");
}

}  // namespace tagsmith
