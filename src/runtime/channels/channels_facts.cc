// What a run needs to recognise the files an earlier run left: which file
// a name or a channel leads to, and the bytes a file gained after a run
// read it, carried into another.
#include <algorithm>
#include <memory>
#include <utility>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/opened_file.h"

namespace tagsmith {
namespace {

FileIdentity identityFrom(const HostStatus& status) {
  FileIdentity identity;
  identity.kind = status.kind;
  identity.inode = status.inode;
  identity.size = status.size;
  identity.changeTime = status.changeTime;
  identity.links = status.links;
  return identity;
}

}  // namespace

FileIdentity Channels::identityOf(const PlacedName& name, Presence presence) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  const Entry entry = entryOf(resolved, name.ends, presence);
  if (entry.kind == HostKind::missing) return {};
  FileIdentity identity = identityFrom(entry.status);
  identity.kind = entry.kind;
  return identity;
}

FileIdentity Channels::identityOfOpen(ChannelNumber channel) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  const HostResult<HostStatus> status = fs_.openStatus(file.handle);
  if (!status.ok()) raiseError(ErrorNumber::pathFileAccessError, file.context(status.errnoValue));
  file.heldFile.emplace(status.value.device, status.value.inode);
  return identityFrom(status.value);
}

std::uint64_t Channels::inodeOfOpen(ChannelNumber channel) {
  const TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.heldFile) return file.heldFile->second;
  return identityOfOpen(channel).inode;
}

std::optional<FileIdentity> Channels::identityOfOpenStillNamed(ChannelNumber channel,
                                                               const PlacedName& name,
                                                               std::uint64_t inode) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  const Entry entry = entryOf(resolved, name.ends, Presence::mustExist);
  if (entry.kind == HostKind::missing) return std::nullopt;
  FileIdentity named = identityFrom(entry.status);
  named.kind = entry.kind;
  if (!named.isFile(inode)) return std::nullopt;
  // The status the lookup has just taken is the open file's own where it
  // is of the same file on the same device: asking the handle again would
  // tell the same.
  const TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.heldFile == std::make_pair(entry.status.device, entry.status.inode)) return named;
  return identityOfOpen(channel);
}

void Channels::markBeingReplaced(ChannelNumber channel) {
  inputFile(channel).beingReplaced = true;
}

void Channels::watchForChanges(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  if (file.position == 0) file.digest.emplace();
}

void Channels::refuseRewrites(ChannelNumber channel) {
  inputFile(channel).rewritesRefused = true;
}

std::optional<ReadSummary> Channels::readSummary(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  if (!file.digest) return std::nullopt;
  file.digestUpTo(file.readLength);
  return ReadSummary{file.digest->length(), file.digest->value()};
}

bool Channels::beginsWith(ChannelNumber channel, const ReadSummary& summary) {
  const TextFile& file = inputFile(channel);
  ReadDigest again;
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize_);
  while (again.length() < summary.length) {
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
        summary.length - again.length(), static_cast<std::int64_t>(blockSize_)));
    const HostResult<std::size_t> read =
        fs_.readAt(file.handle, again.length(), block.get(), wanted);
    if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), file.context(read.errnoValue));
    if (read.value == 0) return false;
    again.add(std::string_view(block.get(), read.value));
  }
  return again.value() == summary.digest;
}

ReadSummary Channels::summaryOfStart(ChannelNumber channel, std::int64_t most) {
  const std::string start = peekBytes(channel, 0, static_cast<std::size_t>(most));
  ReadDigest digest;
  digest.add(start);
  return ReadSummary{digest.length(), digest.value()};
}

bool Channels::stillBeginsAsRead(ChannelNumber channel) {
  const std::optional<ReadSummary> summary = readSummary(channel);
  return summary && beginsWith(channel, *summary);
}

std::string Channels::peekBytes(ChannelNumber channel, std::int64_t from, std::size_t most) {
  const TextFile& file = inputFile(channel);
  std::string bytes(most, '\0');
  std::size_t got = 0;
  while (got < most) {
    const HostResult<std::size_t> read = fs_.readAt(
        file.handle, from + static_cast<std::int64_t>(got), bytes.data() + got, most - got);
    if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), file.context(read.errnoValue));
    if (read.value == 0) break;
    got += read.value;
  }
  bytes.resize(got);
  return bytes;
}

// The target is cut back first, so that a carrying cut short and done
// again leaves the same bytes: what lies beyond `targetLength` can only be
// an earlier try's.
std::int64_t Channels::carryBytes(ChannelNumber channel, std::int64_t from,
                                  const PlacedName& target, std::int64_t targetLength) {
  const TextFile& source = inputFile(channel);
  aboutToWait();
  const ClosedFile located = locateClosedFile(target);
  const auto fail = [&](ErrorNumber number, int errnoValue) {
    raiseError(number, {located.fullName, located.where.path, errnoValue});
  };
  const HostResult<HostHandle> opened = fs_.open(located.where.path, HostAccess::readWrite, false);
  if (!opened.ok()) {
    fail(openErrorNumber(opened.errnoValue, ChannelMode::append, false), opened.errnoValue);
  }
  OpenedFile file(fs_, opened.value);
  const HostResult<std::int64_t> size = fs_.size(file.get());
  if (!size.ok()) fail(readErrorNumber(size.errnoValue), size.errnoValue);
  // Shorter than the length it was known to have: the file is not the one
  // the carrying was planned on.
  if (size.value < targetLength) fail(ErrorNumber::pathFileAccessError, 0);
  if (size.value > targetLength) {
    const HostResult<void> cut = fs_.truncate(file.get(), targetLength);
    if (!cut.ok()) fail(writeErrorNumber(cut.errnoValue), cut.errnoValue);
  }
  const std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(blockSize_);
  std::int64_t at = from;
  std::int64_t to = targetLength;
  for (;;) {
    const HostResult<std::size_t> read = fs_.readAt(source.handle, at, block.get(), blockSize_);
    if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), source.context(read.errnoValue));
    if (read.value == 0) break;
    const HostResult<std::size_t> written = fs_.writeAt(file.get(), to, block.get(), read.value);
    if (!written.ok()) fail(writeErrorNumber(written.errnoValue), written.errnoValue);
    if (written.value < read.value) fail(ErrorNumber::diskFull, 0);
    at += static_cast<std::int64_t>(read.value);
    to += static_cast<std::int64_t>(read.value);
  }
  const HostResult<void> synced = fs_.sync(file.get());
  if (!synced.ok()) fail(ErrorNumber::deviceIoError, synced.errnoValue);
  const HostResult<void> closed = file.close();
  if (!closed.ok()) fail(writeErrorNumber(closed.errnoValue), closed.errnoValue);
  return at;
}

}  // namespace tagsmith
