// The name operations the recovery from an interrupted run needs.

#include <cerrno>
#include <utility>

#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"

namespace tagsmith {
namespace {

// The host handle of a file opened outside any channel, closed on every
// way out.
class HostHandle {
 public:
  HostHandle(HostFileSystem& fs, int handle) : fs_(fs), handle_(handle) {}
  ~HostHandle() {
    if (handle_ >= 0) (void)fs_.close(handle_);
  }
  HostHandle(const HostHandle&) = delete;
  HostHandle& operator=(const HostHandle&) = delete;
  int get() const { return handle_; }
  [[nodiscard]] bool close() { return fs_.close(std::exchange(handle_, -1)).ok(); }

 private:
  HostFileSystem& fs_;
  int handle_;
};

}  // namespace

HostLocation Channels::locateClosedFile(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  if (resolved.isPattern) raiseError(err::badFileName);
  refuseIfOpen(resolved.fullName);
  HostLocation where = paths_.locate(resolved.fullName);
  if (where.error != 0) raiseError(where.error);
  if (!where.exists || where.kind != HostKind::regular) raiseError(err::fileNotFound);
  return where;
}

bool Channels::exists(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  const HostLocation where = paths_.locate(resolved.fullName);
  if (where.error == err::deviceUnavailable) raiseError(where.error);
  if (where.unreadable) raiseError(err::pathFileAccessError);
  return where.error == 0 && where.exists && where.kind == HostKind::regular;
}

void Channels::dropFile(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  if (resolved.isPattern) raiseError(err::badFileName);
  refuseIfOpen(resolved.fullName);
  const HostLocation where = paths_.locate(resolved.fullName);
  if (where.error == err::deviceUnavailable) raiseError(where.error);
  if (where.unreadable) raiseError(err::pathFileAccessError);
  if (where.error != 0 || !where.exists) return;
  if (where.kind != HostKind::regular) raiseError(err::pathFileAccessError);
  const HostStatus status = fs_.status(where.path);
  if (status.error == 0 && !status.writable) raiseError(err::pathFileAccessError);
  const HostResult removed = fs_.remove(where.path);
  if (!removed.ok() && removed.error != ENOENT) raiseError(err::pathFileAccessError);
}

void Channels::resyncFile(const Text& name) {
  const HostLocation where = locateClosedFile(name);

  const HostResult opened = fs_.open(where.path, HostAccess::readWrite, false);
  if (!opened.ok()) raiseError(openErrorNumber(opened.error, ChannelMode::append, false));
  HostHandle file(fs_, static_cast<int>(opened.value));
  char block[TextFile::blockSize];
  for (std::int64_t at = 0;;) {
    const HostResult read = fs_.readAt(file.get(), at, block, sizeof block);
    if (!read.ok()) raiseError(readErrorNumber(read.error));
    if (read.value == 0) break;
    const HostResult written =
        fs_.writeAt(file.get(), at, block, static_cast<std::size_t>(read.value));
    if (!written.ok()) raiseError(writeErrorNumber(written.error));
    if (written.value < read.value) raiseError(err::diskFull);
    at += read.value;
  }
  if (!fs_.sync(file.get()).ok()) raiseError(err::deviceIoError);
  if (!file.close()) raiseError(err::pathFileAccessError);
}

void Channels::dropPartialLastLine(const Text& name) {
  const HostLocation where = locateClosedFile(name);

  const HostResult opened = fs_.open(where.path, HostAccess::readWrite, false);
  if (!opened.ok()) raiseError(err::pathFileAccessError);
  HostHandle file(fs_, static_cast<int>(opened.value));
  const int handle = file.get();
  const HostResult size = fs_.size(handle);
  std::int64_t keep = size.ok() ? size.value : -1;
  // Walks back block by block to the last CR or LF.
  char block[TextFile::blockSize];
  while (keep > 0) {
    const std::int64_t start =
        keep > std::int64_t{TextFile::blockSize} ? keep - std::int64_t{TextFile::blockSize} : 0;
    const HostResult read =
        fs_.readAt(handle, start, block, static_cast<std::size_t>(keep - start));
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
  const bool cut = keep >= 0 && (keep == size.value || fs_.truncate(handle, keep).ok());
  const bool closed = file.close();
  if (!cut || !closed) raiseError(err::pathFileAccessError);
}

}  // namespace tagsmith
