// The two name operations the recovery from an interrupted run needs.

#include "runtime/channel_file.h"
#include "runtime/channels.h"
#include "runtime/run_error.h"

namespace tagsmith {

// Only an unavailable device raises; every other locate error answers false, as does a name that
// leads to something other than a regular file.
bool Channels::exists(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  const HostLocation where = paths_.locate(resolved.fullName);
  if (where.error == err::deviceUnavailable) raiseError(where.error);
  return where.error == 0 && where.exists && where.kind == HostKind::regular;
}

// Cuts the file just after its last CR or LF: the 6 bytes "ab\r\ncd" become the 4 bytes "ab\r\n",
// and a file with no line end becomes empty.
void Channels::dropPartialLastLine(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  if (resolved.isPattern) raiseError(err::badFileName);
  refuseIfOpen(resolved.fullName);
  const HostLocation where = paths_.locate(resolved.fullName);
  if (where.error != 0) raiseError(where.error);
  if (!where.exists || where.kind != HostKind::regular) raiseError(err::fileNotFound);

  const HostResult opened = fs_.open(where.path, HostAccess::readWrite, false);
  if (!opened.ok()) raiseError(err::pathFileAccessError);
  const int handle = static_cast<int>(opened.value);
  const HostResult size = fs_.size(handle);
  // -1 marks a failure. It skips or leaves the loop without raising, so the handle is still closed
  // before the error goes out.
  std::int64_t keep = size.ok() ? size.value : -1;
  // Walks back block by block to the last CR or LF.
  char block[TextFile::blockSize];
  while (keep > 0) {
    const std::int64_t start = keep > std::int64_t{TextFile::blockSize}
                                   ? keep - std::int64_t{TextFile::blockSize}
                                   : 0;
    const HostResult read =
        fs_.readAt(handle, start, block, static_cast<std::size_t>(keep - start));
    // A short read counts as a failure too, since the search must start from the block's true end.
    if (!read.ok() || read.value != keep - start) {
      keep = -1;
      break;
    }
    std::int64_t at = read.value;
    while (at > 0 && block[at - 1] != '\r' && block[at - 1] != '\n') --at;
    if (at > 0) {
      keep = start + at;
      break;
    }
    keep = start;
  }
  // A file already ending in CR or LF is left untouched. Testing keep first means size.value is
  // not consulted after a failure.
  const bool cut = keep >= 0 && (keep == size.value || fs_.truncate(handle, keep).ok());
  const bool closed = fs_.close(handle).ok();
  if (!cut || !closed) raiseError(err::pathFileAccessError);
}

}  // namespace tagsmith
