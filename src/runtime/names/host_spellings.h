// The host entry a DOS name component stands for in one host directory,
// found by its spellings without reading the directory where that can be.
//
// The spelling as given wins; else the spellings in upper and in lower
// case, the ones DOS tools, DOS emulators and this program make, are
// looked at, and the one file they reach is taken (one file, however many
// of them lead to it, as on a file system that folds case); two different
// files make the name ambiguous.  Only when none of the three is there and
// the name must exist is the directory searched.  A namesake in mixed
// case, which only a person makes, is not looked for where the name may
// well be absent.
#pragma once

#include <string>

#include "runtime/fs/host_fs.h"
#include "runtime/names/directory_search.h"
#include "runtime/names/dos_names.h"

namespace tagsmith {

// Whether a lookup that finds none of a name's three spellings reads the
// directory to find the name in other case or by its short form.
enum class Presence { mustExist, mayBeAbsent };

// What the host tells of one spelling of a name: whether an entry is
// there, and which file it is.  `clear` is false when the host could not
// say (a failure other than ENOENT): only a reading of the directory
// answers then.
struct Look {
  bool clear = true;
  bool there = false;
  HostKind kind = HostKind::missing;
  EntryStatuses statuses;  // when there

  bool sameFileAs(const Look& other) const {
    const HostStatus& mine = statuses.file.value_or(statuses.entry);
    const HostStatus& theirs = other.statuses.file.value_or(other.statuses.entry);
    return (mine.device != 0 || mine.inode != 0) && mine.device == theirs.device &&
           mine.inode == theirs.inode;
  }
};

// A plain file or a directory costs one look at the entry; a link, a second
// one at where it leads.  A link that leads nowhere is an entry all the
// same, of no kind a lookup takes, as a listing tells it.
[[nodiscard]] Look lookAt(HostFileSystem& fs, const std::string& path);

// What the looks at a component's spellings in upper and in lower case
// found: the one file they reach, or both when they reach two.  `clear` is
// false when the host could not say for one of them.
struct OtherSpellings {
  bool clear = true;
  FoundEntry found;
  [[nodiscard]] bool answered() const { return found.entry || !found.candidates.empty(); }
};
[[nodiscard]] OtherSpellings lookAtOtherSpellings(HostFileSystem& fs, const std::string& directory,
                                                  const NameComponent& component);

// What the host has told already of a component's spellings in a
// directory: nothing, that the spelling as given is not there, or that
// none of the three is.
enum class Looked { nothing, asGivenMissing, allMissing };
[[nodiscard]] FoundEntry findEntry(HostFileSystem& fs, const std::string& directory,
                                   const NameComponent& component, Presence presence,
                                   Looked looked = Looked::nothing);

}  // namespace tagsmith
