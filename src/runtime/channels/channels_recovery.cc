// The name operations the recovery from an interrupted run needs.

#include <cerrno>
#include <memory>
#include <utility>

#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"

namespace tagsmith {
namespace {

// A file opened outside any channel, closed on every way out.
class OpenedFile {
 public:
  OpenedFile(HostFileSystem& fs, HostHandle handle) : fs_(fs), handle_(handle) {}
  ~OpenedFile() {
    if (handle_.valid()) (void)fs_.close(handle_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  HostHandle get() const { return handle_; }
  [[nodiscard]] HostResult<void> close() { return fs_.close(std::exchange(handle_, HostHandle())); }

 private:
  HostFileSystem& fs_;
  HostHandle handle_;
};

}  // namespace

Channels::ClosedFile Channels::locateClosedFile(const Text& name) {
  ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  if (resolved.isPattern) raiseError(ErrorNumber::badFileName, {resolved.fullName, {}, 0});
  refuseIfOpen(resolved.fullName);
  HostLocation where = locate(resolved, Presence::mustExist);
  if (where.failure) raiseLocateFailure(resolved.fullName, where);
  if (!where.exists || where.kind != HostKind::regular) {
    raiseError(ErrorNumber::fileNotFound, {resolved.fullName, where.path, 0});
  }
  return {std::move(resolved.fullName), std::move(where)};
}

bool Channels::exists(const Text& name) {
  aboutToWait();
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  const HostLocation where = locate(resolved, Presence::mayBeAbsent);
  if (where.failure == ErrorNumber::deviceUnavailable) raiseLocateFailure(resolved.fullName, where);
  if (where.unreadable()) {
    raiseError(ErrorNumber::pathFileAccessError,
               {resolved.fullName, where.directory, where.errnoValue});
  }
  return !where.failure && where.exists && where.kind == HostKind::regular;
}

void Channels::dropFile(const Text& name) {
  aboutToWait();
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  if (resolved.isPattern) raiseError(ErrorNumber::badFileName, {resolved.fullName, {}, 0});
  refuseIfOpen(resolved.fullName);
  const HostLocation where = locate(resolved, Presence::mayBeAbsent);
  if (where.failure == ErrorNumber::deviceUnavailable) raiseLocateFailure(resolved.fullName, where);
  const auto refuse = [&](int errnoValue) {
    raiseError(ErrorNumber::pathFileAccessError, {resolved.fullName, where.path, errnoValue});
  };
  if (where.unreadable()) refuse(where.errnoValue);
  if (where.failure || !where.exists) return;
  if (where.kind != HostKind::regular) refuse(0);
  removeHostFile(resolved.fullName, where.path, true);
}

void Channels::resyncFile(const Text& name) {
  aboutToWait();
  const ClosedFile located = locateClosedFile(name);
  const std::string& fullName = located.fullName;
  const HostLocation& where = located.where;
  const auto fail = [&](ErrorNumber number, int errnoValue) {
    raiseError(number, {fullName, where.path, errnoValue});
  };

  const HostResult<HostHandle> opened = fs_.open(where.path, HostAccess::readWrite, false);
  if (!opened.ok()) {
    fail(openErrorNumber(opened.errnoValue, ChannelMode::append, false), opened.errnoValue);
  }
  OpenedFile file(fs_, opened.value);
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize_);
  for (std::int64_t at = 0;;) {
    const HostResult<std::size_t> read = fs_.readAt(file.get(), at, block.get(), blockSize_);
    if (!read.ok()) fail(readErrorNumber(read.errnoValue), read.errnoValue);
    if (read.value == 0) break;
    const HostResult<std::size_t> written = fs_.writeAt(file.get(), at, block.get(), read.value);
    if (!written.ok()) fail(writeErrorNumber(written.errnoValue), written.errnoValue);
    if (written.value < read.value) fail(ErrorNumber::diskFull, 0);
    at += static_cast<std::int64_t>(read.value);
  }
  const HostResult<void> synced = fs_.sync(file.get());
  if (!synced.ok()) fail(ErrorNumber::deviceIoError, synced.errnoValue);
  const HostResult<void> closed = file.close();
  if (!closed.ok()) fail(ErrorNumber::pathFileAccessError, closed.errnoValue);
}

void Channels::dropPartialLastLine(const Text& name) {
  aboutToWait();
  const ClosedFile located = locateClosedFile(name);
  const std::string& fullName = located.fullName;
  const HostLocation& where = located.where;

  const HostResult<HostHandle> opened = fs_.open(where.path, HostAccess::readWrite, false);
  if (!opened.ok()) {
    raiseError(ErrorNumber::pathFileAccessError, {fullName, where.path, opened.errnoValue});
  }
  OpenedFile file(fs_, opened.value);
  const HostHandle handle = file.get();
  const HostResult<std::int64_t> size = fs_.size(handle);
  std::int64_t keep = size.ok() ? size.value : -1;
  // Walks back block by block to the last CR or LF.
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize_);
  const auto step = static_cast<std::int64_t>(blockSize_);
  while (keep > 0) {
    const std::int64_t start = keep > step ? keep - step : 0;
    const auto wanted = static_cast<std::size_t>(keep - start);
    const HostResult<std::size_t> read = fs_.readAt(handle, start, block.get(), wanted);
    if (!read.ok() || read.value != wanted) {
      keep = -1;
      break;
    }
    std::size_t at = read.value;
    while (at > 0 && block[at - 1] != '\r' && block[at - 1] != '\n') --at;
    if (at > 0) {
      keep = start + static_cast<std::int64_t>(at);
      break;
    }
    keep = start;
  }
  const bool cut = keep >= 0 && (keep == size.value || fs_.truncate(handle, keep).ok());
  const HostResult<void> closed = file.close();
  if (!cut || !closed.ok()) {
    raiseError(ErrorNumber::pathFileAccessError, {fullName, where.path, closed.errnoValue});
  }
}

}  // namespace tagsmith
