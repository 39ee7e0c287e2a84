#include "job/recovery/foreign_links.h"

#include <optional>
#include <string>

#include "job/vocabulary.h"
#include "runtime/base/run_error.h"

namespace tagsmith {

void removeForeignName(Job& job, const PlacedName& name) {
  Statements& run = job.run;
  std::optional<Channels::DroppedName> dropped;
  run.statement([&] { dropped = job.channels.dropForeignName(name); });
  if (!run.condition([&] { return dropped.has_value(); })) return;
  run.statement([&] {
    if (dropped->sharedBy == 0) {
      job.notices.add(dropped->hostPath,
                      "a symbolic link where this program keeps its own file: removed, and what "
                      "it led to left as it was");
    } else {
      job.notices.add(dropped->hostPath,
                      "a file with " + std::to_string(dropped->sharedBy) +
                          " names where this program keeps its own file: this name removed, "
                          "and the file left as it was under its other names");
    }
  });
}

void refuseLinkedUploadLog(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.isLink(fileName::uploadLog); })) return;
  run.statement([&] {
    job.notices.add(channels.hostPathOf(fileName::uploadLog),
                    "the upload log is a symbolic link and is not rotated through it; run the "
                    "program in the directory where the log lies");
    raiseError(ErrorNumber::pathFileAccessError);
  });
}

}  // namespace tagsmith
