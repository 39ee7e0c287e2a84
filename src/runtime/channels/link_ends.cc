#include "runtime/channels/link_ends.h"

#include <string_view>
#include <utility>

#include "runtime/base/host_errno.h"

namespace tagsmith {

const LinkEnds& LinkEnds::none() {
  static const LinkEnds nothingMoved;
  return nothingMoved;
}

void LinkEnds::add(const std::string& fullName, std::string hostPath) {
  ends_[fullName] = std::move(hostPath);
}

std::optional<HostLocation> LinkEnds::find(HostFileSystem& fs, const ResolvedName& name) const {
  const auto it = ends_.find(name.fullName);
  if (it == ends_.end()) return std::nullopt;
  HostLocation where;
  where.path = it->second;
  const std::size_t slash = where.path.rfind('/');
  where.directory = slash == 0 ? "/" : where.path.substr(0, slash);
  const HostResult<HostStatus> status = fs.status(where.path);
  if (status.ok()) {
    where.exists = true;
    where.kind = status.value.kind;
    return where;
  }
  if (Errno(status.errnoValue).missing()) return where;
  // As any lookup does when a look at the name fails: the directory's
  // listing answers.
  const std::string entryName = where.path.substr(slash + 1);
  const HostResult<void> listed =
      fs.list(where.directory, [&](std::string_view listedName, HostKind kind) {
        if (listedName != entryName) return;
        where.exists = true;
        where.kind = kind;
      });
  if (!listed.ok()) {
    where.failure = ErrorNumber::pathNotFound;
    where.errnoValue = listed.errnoValue;
    where.exists = false;
    where.kind = HostKind::missing;
  }
  return where;
}

}  // namespace tagsmith
