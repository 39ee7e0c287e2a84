#include "job/log/stray_logs.h"

#include "job/log/log_lines.h"
#include "job/recovery/kept_aside.h"
#include "job/vocabulary.h"

namespace tagsmith {
namespace {

using fileName::logBackup;
using fileName::temporaryLog;
using fileName::uploadLog;
const Text& setAside = fileName::setAsideLog;

// Which of two logs compared line by line may end first.
enum class Shorter { copy, original };

// Whether each line of `copy` is `original`'s line at the same place,
// marked or as it is (a blank line is carried unmarked), as far as the
// log that may be the shorter goes.  A copy that may end first may end
// in a torn line: what a power cut leaves of a pass.
bool copiesLinesOf(Job& job, const Text& copy, const Text& original, Shorter shorter) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  const auto startsWith = [](const Text& whole, const Text& start) {
    return leftPart(whole, textLength(start)) == start;
  };
  Text ours;
  Text theirs;
  bool copies = false;
  run.statement([&] { channels.openForInput(copy, channel::rotatedLog); });
  run.statement([&] { channels.openForInput(original, channel::otherLog); });
  for (;;) {
    const bool copyEnded = run.condition([&] { return channels.atEndOfFile(channel::rotatedLog); });
    const bool originalEnded =
        run.condition([&] { return channels.atEndOfFile(channel::otherLog); });
    if ((shorter == Shorter::copy && copyEnded) ||
        (shorter == Shorter::original && originalEnded)) {
      copies = true;
      break;
    }
    if (copyEnded || originalEnded) break;
    run.statement([&] { channels.readLine(channel::rotatedLog, ours); });
    run.statement([&] { channels.readLine(channel::otherLog, theirs); });
    if (run.condition([&] { return ours == markedLine(theirs) || ours == theirs; })) continue;
    copies = shorter == Shorter::copy &&
             run.condition([&] { return channels.atEndOfFile(channel::rotatedLog); }) &&
             run.condition(
                 [&] { return startsWith(markedLine(theirs), ours) || startsWith(theirs, ours); });
    break;
  }
  run.statement([&] { channels.closeChannel(channel::otherLog); });
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  return copies;
}

// The program's own names may be absent by design; the upload log and the
// backup are looked for as the board's names are.
bool isThere(Job& job, const Text& name) {
  const Presence presence =
      name == uploadLog || name == logBackup ? Presence::mustExist : Presence::mayBeAbsent;
  return job.run.condition([&] { return job.channels.identityOf(name, presence).isPlainFile(); });
}

}  // namespace

void recoverWithoutRecord(Job& job) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (isThere(job, temporaryLog)) {
    if (run.condition(
            [&] { return channels.identityOf(temporaryLog, Presence::mayBeAbsent).size == 0; }) ||
        (isThere(job, uploadLog) && copiesLinesOf(job, temporaryLog, uploadLog, Shorter::copy))) {
      run.statement([&] { channels.dropFile(temporaryLog); });
    } else if (!isThere(job, uploadLog) && isThere(job, logBackup) &&
               copiesLinesOf(job, temporaryLog, logBackup, Shorter::original)) {
      run.statement([&] { channels.renameFile(temporaryLog, uploadLog); });
      run.statement([&] { channels.syncDirectoryOf(uploadLog); });
    } else {
      keepAside(job, temporaryLog, "tgs",
                "a tgs.log this program did not leave, kept under this name and not merged");
    }
  }
  if (job.lateBackup.inode == 0 && isThere(job, setAside)) {
    keepAside(job, setAside, "tgs",
              "a tgs.new no record of this program names, kept under this name and not merged");
  }
}

}  // namespace tagsmith
