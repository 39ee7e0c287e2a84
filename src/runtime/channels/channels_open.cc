// Opening a channel: the checks in their fixed order, the host open with
// its table of refusals, and where an append starts writing.
#include <algorithm>
#include <new>
#include <optional>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/refusal_advice.h"

namespace tagsmith {
namespace {

HostAccess accessFor(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::input:
      return HostAccess::read;
    case ChannelMode::output:
      return HostAccess::write;
    case ChannelMode::append:
      return HostAccess::readWrite;
  }
  return HostAccess::read;
}

// The host handle of the file, or the error raised for it; nothing where
// a file to be made in directories taken on trust found them not there.
std::optional<HostHandle> openOnHost(HostFileSystem& fs, const std::string& fullName,
                                     const HostLocation& where, ChannelMode mode) {
  const auto fail = [&](ErrorNumber number, int errnoValue = 0) {
    raiseError(number, {fullName, where.path, errnoValue});
  };
  const bool creating = !where.exists;
  if (creating && mode == ChannelMode::input) fail(ErrorNumber::fileNotFound);
  if (!creating && where.kind != HostKind::regular) fail(ErrorNumber::pathFileAccessError);
  // Read-only is the missing write bit, tested here because the host lets
  // root write such a file anyway.
  if (!creating && mode != ChannelMode::input) {
    const HostResult<HostStatus> status = fileStatus(fs, where);
    if (status.ok() && !status.value.writable) {
      raiseError(ErrorNumber::pathFileAccessError,
                 {fullName, where.path, 0, readOnlyAdvice(status.value.mode)});
    }
  }
  const HostAccess access = accessFor(mode);
  // A file is created only where nothing is, a link neither: what a link
  // at the name leads to is never written.
  const HostResult<HostHandle> opened = fs.open(where.path, access, creating);
  if (!opened.ok() && where.directoriesTrusted &&
      (Errno(opened.errnoValue).missing() || Errno(opened.errnoValue).notADirectory())) {
    return std::nullopt;
  }
  if (!opened.ok()) fail(openErrorNumber(opened.errnoValue, mode, creating), opened.errnoValue);
  // A file this open made had no lock of another process on it when it
  // was opened: only one that was there already can be refused.
  if (!creating && fs.lockedByOther(opened.value, access)) {
    (void)fs.close(opened.value);
    fail(ErrorNumber::permissionDenied);
  }
  return opened.value;
}

}  // namespace

// Appending writes over the run of end-of-file marks that ends the file, and
// only over that: a mark with other bytes behind it is part of the text.
// The file is cut at the run's start before the first write, so no mark
// is left behind the new lines.
void Channels::TextFile::positionForAppend() {
  const HostResult<std::int64_t> size = fs.size(handle);
  if (!size.ok()) raiseError(readErrorNumber(size.errnoValue), context(size.errnoValue));
  std::int64_t at = size.value;
  // Only the file's end is looked at, so a piece smaller than a block.
  char tail[scanSize];
  while (at > 0) {
    const std::int64_t start = at - std::min(at, std::int64_t{scanSize});
    std::int64_t got = 0;
    while (start + got < at) {
      const HostResult<std::size_t> read =
          fs.readAt(handle, start + got, tail + got, static_cast<std::size_t>(at - start - got));
      if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), context(read.errnoValue));
      if (read.value == 0) break;
      got += static_cast<std::int64_t>(read.value);
    }
    while (got > 0 && tail[got - 1] == endOfFileMark) --got;
    at = start + got;
    if (got > 0) break;
  }
  position = at;
  cutPending = position < size.value;
}

void Channels::openForInput(const PlacedName& name, ChannelNumber channel) {
  open(name, channel, ChannelMode::input, LineEnd::crLf);
}

void Channels::openForOutput(const PlacedName& name, ChannelNumber channel, LineEnd lineEnd) {
  open(name, channel, ChannelMode::output, lineEnd);
}

void Channels::openForAppend(const PlacedName& name, ChannelNumber channel, LineEnd lineEnd) {
  open(name, channel, ChannelMode::append, lineEnd);
}

void Channels::open(const PlacedName& name, ChannelNumber channel, ChannelMode mode,
                    LineEnd lineEnd) {
  aboutToWait();
  const auto checkChannel = [&] {
    if (!inTable(channel)) raiseError(ErrorNumber::badFileNameOrNumber);
    if (table_[slot(channel)]) raiseError(ErrorNumber::fileAlreadyOpen);
  };
  try {
    if (name.text.empty()) raiseError(ErrorNumber::badFileNameOrNumber);
    // Device names are known but no device is offered; the channel is
    // still checked first, as for any open.
    if (isDeviceName(name.text.bytes())) {
      checkChannel();
      raiseError(ErrorNumber::deviceUnavailable);
    }
    ResolvedName resolved = paths_.resolve(name.text.bytes());
    if (resolved.isPattern) raiseError(ErrorNumber::badFileName, {resolved.fullName, {}, 0});
    checkChannel();
    // Reading one file on several channels is fine; writing one that is
    // open anywhere else is not.
    if (mode != ChannelMode::input) refuseIfOpen(resolved.fullName);
    HostLocation where = mode == ChannelMode::input
                             ? locate(resolved, name.ends, Presence::mustExist)
                             : locateTarget(resolved, name.ends, Presence::mayBeAbsent, true);
    if (where.failure) raiseLocateFailure(resolved.fullName, where);
    std::optional<HostHandle> opened = openOnHost(fs_, resolved.fullName, where, mode);
    if (!opened) {
      // The directories are not there as spelled: the lookup that looks at
      // them tells where the name is, or why it cannot be.
      where = locateTarget(resolved, name.ends, Presence::mayBeAbsent);
      if (where.failure) raiseLocateFailure(resolved.fullName, where);
      opened = openOnHost(fs_, resolved.fullName, where, mode);
    }
    const HostHandle handle = *opened;
    if (mode != ChannelMode::input) vacated_.erase(resolved.fullName);
    std::unique_ptr<TextFile> file;
    try {
      file = std::make_unique<TextFile>(fs_, handle, std::move(resolved.fullName), where.path, mode,
                                        lineEnd, blockSize_);
    } catch (const std::bad_alloc&) {
      (void)fs_.close(handle);
      throw;
    }
    if (mode == ChannelMode::append) file->positionForAppend();
    // A file the open made (only where nothing was) is empty: there is
    // nothing to cut before its first write.
    if (!where.exists) file->cutPending = false;
    table_[slot(channel)] = std::move(file);
    slotsUsed_ = std::max(slotsUsed_, slot(channel) + 1);
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::outOfMemory);
  }
}

}  // namespace tagsmith
