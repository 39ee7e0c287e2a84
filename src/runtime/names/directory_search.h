// The search of one host directory for the entry a DOS name component
// stands for, made only when none of the component's three spellings is
// there: one reading of the directory, streamed, that keeps only the
// entries that answer, however large the directory is.  An entry whose
// name equals the spelling without regard to case comes first; else one
// whose DOS form is the component's, or that its numeric tail stands for.
// Where several answer at the first of these that any answers, all of
// them are named and none is taken.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/fs/host_fs.h"
#include "runtime/names/dos_names.h"

namespace tagsmith {

// What the host told of an entry when it was looked at: the entry itself,
// a symbolic link not followed, and the file it leads to (none for a link
// that leads nowhere; the entry itself for anything but a link).
struct EntryStatuses {
  HostStatus entry;
  std::optional<HostStatus> file;
};

// An entry found in a host directory, with its statuses where a look at
// it found it: a listing tells its name and kind alone.
struct HostEntry {
  std::string name;
  HostKind kind = HostKind::other;
  std::optional<EntryStatuses> statuses;
};

// What a lookup of one component found: the entry, or the host paths of
// every entry that answers when several do, or the errno of a directory
// that could not be listed; nothing of these when no entry answers.
struct FoundEntry {
  int errnoValue = 0;
  std::optional<HostEntry> entry;
  std::vector<std::string> candidates;  // in byte order
};

[[nodiscard]] FoundEntry searchDirectory(HostFileSystem& fs, const std::string& directory,
                                         const NameComponent& component);

}  // namespace tagsmith
