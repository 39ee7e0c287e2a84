#include "job/log/late_backup.h"

#include "job/vocabulary.h"

namespace tagsmith {
namespace {

using fileName::logBackup;
using fileName::logRecord;
const Text& setAside = fileName::setAsideLog;

// How much of the backup's start the record of an unguarded backup keeps
// a digest of, to tell it later from a file written over it.
constexpr std::int64_t backupHeadLength = 4096;

}  // namespace

void recordUnguardedBackup(Job& job, ChannelNumber channel) {
  RunRecord entry(recordKind::backup);
  job.run.statement([&] {
    const ReadSummary head = job.channels.summaryOfStart(channel, backupHeadLength);
    entry.set("old", job.rotation.oldLog);
    entry.set("oldread", job.settled.oldRead);
    entry.set("ended", std::uint64_t{job.settled.carriedLineEnded});
    entry.set("headlength", head.length);
    entry.set("headdigest", head.digest);
  });
  writeRecord(job, logRecord, entry);
}

std::int64_t pastRestOfLine(Job& job, const std::string& ahead, std::int64_t from,
                            const Text& name) {
  const std::size_t end = ahead.find_first_of("\r\n");
  if (end == std::string::npos) return from;
  std::size_t after = end + 1;
  if (ahead[end] == '\r' && after < ahead.size() && ahead[after] == '\n') ++after;
  if (end > 0) {
    job.notices.add(job.channels.hostPathOf(name),
                    "written onto its last line after that line was handled, and left out: " +
                        ahead.substr(0, end));
  }
  return from + static_cast<std::int64_t>(after);
}

void findLateBackup(Job& job, std::uint64_t started, std::int64_t from) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (started == 0) return;
  if (run.condition([&] { return channels.identityOf(logBackup).isFile(started); })) {
    run.statement([&] { channels.renameFile(logBackup, setAside); });
    run.statement([&] { channels.syncDirectoryOf(setAside); });
  }
  if (run.condition(
          [&] { return channels.identityOf(setAside, Presence::mayBeAbsent).isFile(started); })) {
    run.statement([&] { job.lateBackup = {started, from}; });
  }
}

void setAsideLateBackup(Job& job, const RunRecord& entry) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  FileIdentity backup;
  run.statement([&] { backup = channels.identityOf(logBackup); });
  if (!run.condition([&] {
        return backup.isFile(entry.number("old")) && backup.size > entry.length("oldread");
      })) {
    return;
  }
  std::int64_t from = entry.length("oldread");
  run.statement([&] { channels.openForInput(logBackup, channel::rotatedLog); });
  const bool unchanged = run.condition([&] {
    return channels.beginsWith(channel::rotatedLog,
                               {entry.length("headlength"), entry.number("headdigest")});
  });
  if (unchanged && entry.number("ended") != 0) {
    run.statement([&] {
      from = pastRestOfLine(job, channels.peekBytes(channel::rotatedLog, from, restOfLineLook),
                            from, logBackup);
    });
  }
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  if (!run.condition([&] { return unchanged && from < backup.size; })) return;
  RunRecord taking(recordKind::backup);
  run.statement([&] {
    taking.set("started", backup.inode);
    taking.set("startedread", from);
  });
  writeRecord(job, logRecord, taking);
  run.statement([&] {
    job.notices.add(channels.hostPathOf(logBackup),
                    "written into after the last run made it the backup, where writers could not "
                    "be held off: what it holds since is carried into ul.log");
  });
  findLateBackup(job, backup.inode, from);
}

}  // namespace tagsmith
