// LinkEnds: names that stand for files where a symbolic link leads.
//
// A file list shared between areas through a link is replaced where the
// link leads, so the areas keep sharing it: the list's name, and the names
// of the files its replacement makes beside it, then stand for paths in
// the directory at the link's end instead of their own.  Only the names
// put here are moved; every other name stands for itself.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "runtime/base/text.h"
#include "runtime/fs/host_fs.h"
#include "runtime/names/dos_names.h"
#include "runtime/names/host_paths.h"

namespace tagsmith {

class LinkEnds {
 public:
  // No name moved: what a plain name is looked up through.
  [[nodiscard]] static const LinkEnds& none();

  // The file of full name `fullName` lies at `hostPath`.
  void add(const std::string& fullName, std::string hostPath);
  // Where a name put here stands, and what is there now, as a lookup
  // would find it; nothing for any other name.
  [[nodiscard]] std::optional<HostLocation> find(HostFileSystem& fs,
                                                 const ResolvedName& name) const;

 private:
  // Full name -> the host path it stands for.
  std::map<std::string, std::string> ends_;
};

// A DOS name as the services take it, with the link ends it is looked up
// through: a list's names carry the ones its replacement found, so that
// where a name stands is said by the caller at every call, and any other
// name stands for itself.
struct PlacedName {
  // A plain name, given wherever a name is asked for, stands for itself:
  // only a list's names are ever moved, and only where the job says so.
  // NOLINTBEGIN(google-explicit-constructor)
  PlacedName(const char* name) : text(name) {}
  PlacedName(const Text& name) : text(name) {}
  // NOLINTEND(google-explicit-constructor)
  PlacedName(Text name, const LinkEnds& linkEnds) : text(std::move(name)), ends(linkEnds) {}

  Text text;
  const LinkEnds& ends = LinkEnds::none();
};

}  // namespace tagsmith
