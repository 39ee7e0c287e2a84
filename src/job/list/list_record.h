// Where the record of a list's replacement is kept: on the new list
// itself, as a note (an extended attribute of the program's), or, on a
// file system that keeps none, in the record file beside it.
//
// A note reaches the disk with the new list's data, at the list's own
// sync: the replacement makes no file for its record and syncs none, and
// a new list that does not carry its note was never finished.  A note is
// taken off the list once it is published; one a power cut left on a
// list names that very file as the new list of a replacement finished
// long since, and no step of a later run is taken on it.  The record
// file, where it is used, holds the same entries.
//
// The note is packed small (a mask of the facts it holds, each number in
// as few bytes as it needs, and a checksum), so that on ext4 it fits in
// the inode beside the list's other facts and its sync writes no block of
// its own.
#pragma once

#include <optional>

#include "job/job.h"
#include "job/recovery/run_record.h"

namespace tagsmith {

inline const std::string listRecordNote = "user.tagsmith";

// The entry as the note holds it, and back; nothing for a note torn,
// foreign, or of a kind this program never packs.
[[nodiscard]] std::string packedEntry(const RunRecord& entry);
[[nodiscard]] std::optional<RunRecord> unpackedEntry(std::string_view note);

// The new list, open on its channel and about to be synced, carries the
// entry; false where its file system keeps no notes, and the entry is to
// go into the record file once the list is durable.
[[nodiscard]] bool noteListRecord(Job& job, const RunRecord& entry);
// A later entry of the replacement under way, made durable where the
// first one went: on the new list, closed by now, or in the record file.
void writeListRecord(Job& job, const RunRecord& entry);
// The entry of a list replacement that names the file `made`, found under
// the new list's name: its note, else the record file's last entry.
[[nodiscard]] std::optional<RunRecord> readListRecord(Job& job, const FileIdentity& made);

}  // namespace tagsmith
