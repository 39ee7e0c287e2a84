#include "job/list/list_record.h"

#include <string>

#include "job/list/list_names.h"
#include "job/vocabulary.h"

namespace tagsmith {
namespace {

bool namesFile(const std::optional<RunRecord>& entry, const FileIdentity& made) {
  return entry && entry->kind() == recordKind::list && made.isFile(entry->number("new"));
}

}  // namespace

bool noteListRecord(Job& job, const RunRecord& entry) {
  bool noted = false;
  job.run.statement([&] {
    noted = job.channels.noteOnOpen(channel::newFileList, listRecordNote, entry.encoded());
  });
  return noted;
}

void writeListRecord(Job& job, const RunRecord& entry) {
  if (job.run.condition([&] {
        return !job.channels.noteDurably(newListOf(job), listRecordNote, entry.encoded());
      })) {
    writeRecord(job, recordOf(job), entry);
  }
}

std::optional<RunRecord> readListRecord(Job& job, const FileIdentity& made) {
  std::optional<RunRecord> noted;
  job.run.statement([&] {
    const std::optional<std::string> note = job.channels.noteOf(newListOf(job), listRecordNote);
    if (note) noted = RunRecord::decoded(*note);
  });
  if (job.run.condition([&] { return namesFile(noted, made); })) return noted;
  std::optional<RunRecord> filed = readRecord(job, recordOf(job));
  if (job.run.condition([&] { return namesFile(filed, made); })) return filed;
  return std::nullopt;
}

}  // namespace tagsmith
