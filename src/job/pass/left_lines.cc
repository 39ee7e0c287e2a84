#include "job/pass/left_lines.h"

#include <string>

#include "job/list/list_names.h"
#include "job/vocabulary.h"
#include "runtime/base/error_texts.h"

namespace tagsmith {
namespace {

// Errors that no other line would be spared: the disk, the memory.
bool isRunWide(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::diskFull:
    case ErrorNumber::deviceIoError:
    case ErrorNumber::outOfMemory:
    case ErrorNumber::outOfStringSpace:
    case ErrorNumber::tooManyFiles:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool mayLeaveLine(const Job& job, const RunError& error) {
  return job.keepGoing && job.lineInProgress && !job.replacement.oldListDeleted &&
         !isRunWide(error.number);
}

void leaveLine(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const ListReplacement& replacement = job.replacement;
  run.statement([&] {
    channels.closeChannel(channel::fileList);
    channels.closeChannel(channel::newFileList);
    channels.closeChannel(channel::record);
  });
  if (run.condition([&] { return replacement.newListMade; })) {
    run.statement([&] { channels.dropFile(newListOf(job)); });
  }
  if (run.condition([&] { return replacement.recorded; })) {
    run.statement([&] { channels.dropFile(recordOf(job)); });
  }
  run.statement([&] {
    const std::string reason(errorText(job.lineLeftFor));
    job.notices.add(
        channels.hostPathOf(fileName::uploadLog),
        "line " + std::to_string(job.logLineNumber) + " left for the next run: " + reason);
    job.events.lineLeft(job.logLineNumber, reason);
    job.lineInProgress = false;
    job.lineBeingParsed = 0;
    ++job.linesLeft;
  });
}

}  // namespace tagsmith
