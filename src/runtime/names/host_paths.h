// HostPaths: from a resolved DOS name to a path on the host.
//
// A DOS name stands for the host spellings that DOS tools, DOS emulators
// and this program make of it: as it is written, in upper case and in lower
// case.  The name is walked from the drive's root, each component taken as
// findEntry finds it in the directory the walk has reached, so a name whose
// components are all there as written costs one look in all, and a
// directory is read only where a name that must exist is under none of its
// three spellings.  A name that may well be absent (a file about to be
// made, a name the run vacated) is absent when none of the three is there,
// and the next lookup that must find the name reads the directory and
// refuses the ambiguity.  A file the program creates gets the lower-case
// spelling of its name.
//
// Nothing is remembered between operations (a SharedWalk keeps one walk for
// the span of one), so files that other processes create or remove
// meanwhile are always seen.  Not even a listing kept while the
// directory's modification time and size stay the same: the host stamps a
// change with a coarse clock (a timer tick on ext4, seconds on some network
// and FAT file systems), so a file made in the tick the listing was read in
// changes neither, and a namesake the listing never saw would be missed;
// and each upload changes its own directory, so such a listing would seldom
// be reused anyway.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/dos_names.h"
#include "runtime/names/host_spellings.h"
#include "runtime/names/resolution_memo.h"

namespace tagsmith {

struct HostLocation {
  // Why the name cannot be located: 76 when a directory on the way is
  // missing or is not a directory, 68 when the drive is not mapped, 75 when
  // a component is ambiguous.
  std::optional<ErrorNumber> failure;
  std::string path;       // host path of the file, or of the name to create
  std::string directory;  // host path of the directory that holds it
  bool exists = false;    // an entry of that name (any kind) is there
  HostKind kind = HostKind::missing;
  // The host's errno when the failure came from a directory on the way
  // that is there but could not be listed.
  int errnoValue = 0;
  // The host could not tell whether the name exists.
  bool unreadable() const { return errnoValue != 0; }
  // From locateToMake: the directories were taken as spelled, unlooked at.
  bool directoriesTrusted = false;
  // An ambiguous component: the host paths of every entry that answers to
  // it; `path` is then the one looked for.
  std::vector<std::string> candidates;
  // What the lookup's looks told of `path` and of `directory`, where it
  // took them (a listing or a name's link ends tells no status): the
  // operation that looked the name up takes them from here rather than
  // ask the host the same in the same breath.
  std::optional<EntryStatuses> statuses;
  std::optional<HostStatus> directoryStatus;
};

// The status of the file at `where.path`, links followed, and of
// `where.directory`: the lookup's own, else the host's now.
[[nodiscard]] HostResult<HostStatus> fileStatus(HostFileSystem& fs, const HostLocation& where);
[[nodiscard]] HostResult<HostStatus> directoryStatus(HostFileSystem& fs, const HostLocation& where);

struct MatchedFiles {
  std::vector<std::string> paths;
  std::optional<ErrorNumber> failure;  // as in HostLocation
};

class HostPaths {
 public:
  HostPaths(HostFileSystem& fs, const DriveTable& drives)
      : fs_(fs), drives_(drives), resolutions_(drives) {}

  const DriveTable& drives() const { return drives_; }
  // resolveFileName against the drives, the last few answers kept.
  [[nodiscard]] ResolvedName resolve(std::string_view name) { return resolutions_.resolve(name); }

  // A name that ends in a separator names no file: error 76.  Directories
  // on the way must exist whatever `presence` says.
  HostLocation locate(const ResolvedName& name, Presence presence);
  // The directories alone: `directory` holds the last component, whatever
  // that is.
  HostLocation directoryOf(const ResolvedName& name);
  // For a file about to be made: the same as locate with mayBeAbsent,
  // except that where none of the name's three spellings is in its
  // directories as spelled, those directories are taken as they are
  // spelled without a look of their own (directoriesTrusted).  The making
  // itself fails, with ENOENT or ENOTDIR, where they are not there, and
  // the caller then locates the name as locate does.
  HostLocation locateToMake(const ResolvedName& name);
  // The same as locate, with the last component taken under `spelling`
  // alone, as when a file takes the place of one of that spelling.
  HostLocation locateAs(const ResolvedName& name, const std::string& spelling);
  // The same for a file about to be made, with the directories taken on
  // trust as locateToMake takes them, where nothing is under `spelling`.
  HostLocation locateAsToMake(const ResolvedName& name, const std::string& spelling);

  // The host paths of the plain files matching the last component of a
  // pattern ("*" and "?", name and extension matched apart as DOS does), in
  // byte order.  A name without wildcards gives at most the one file locate
  // finds.
  MatchedFiles matchPlainFiles(const ResolvedName& name);

  // While one lives, a name whose directories are spelled as those of a
  // name looked up before is looked up in the directory that one found,
  // without walking down to it again: for an operation that looks up two
  // names of one directory (a rename), in the same breath.  What was found
  // is forgotten when it goes, so the next operation walks the disk as it
  // is then.
  class SharedWalk {
   public:
    explicit SharedWalk(HostPaths& paths) : paths_(paths) { paths_.sharing_ = true; }
    ~SharedWalk() {
      paths_.sharing_ = false;
      paths_.walked_.reset();
    }
    SharedWalk(const SharedWalk&) = delete;
    SharedWalk& operator=(const SharedWalk&) = delete;

   private:
    HostPaths& paths_;
  };

 private:
  // The directory that holds the last component; false, with the failure
  // in `location`, when it cannot be had.
  bool walkDirectories(const ResolvedName& name, HostLocation& location);
  HostLocation lookUp(const ResolvedName& name, Presence presence, bool toMake);
  bool walkFromRoot(const ResolvedName& name, HostLocation& location);
  // Within a SharedWalk, the directory a lookup found for `name`.
  void keepWalk(const ResolvedName& name, const HostLocation& location);

  // The directory a walk found within a SharedWalk, and for which
  // spellings of the directories.
  struct Walked {
    std::string directories;
    std::string directory;
    std::optional<HostStatus> directoryStatus;
  };

  HostFileSystem& fs_;
  const DriveTable& drives_;
  ResolutionMemo resolutions_;
  bool sharing_ = false;
  std::optional<Walked> walked_;
  // Whether the last lookup found its directories there as spelled: what
  // the next one looks at first, never what it finds.
  bool directoriesAsSpelled_ = true;
};

}  // namespace tagsmith
