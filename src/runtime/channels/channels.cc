// The channel table: looking up, closing and syncing channels.
#include "runtime/channels/channels.h"

#include "runtime/base/ascii.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/directory_locks.h"
#include "runtime/names/host_join.h"

namespace tagsmith {

Channels::Channels(HostFileSystem& fs, const DriveTable& drives, Notices& notices,
                   std::size_t blockSize)
    : fs_(fs), paths_(fs, drives), notices_(notices), blockSize_(blockSize) {}

Channels::~Channels() = default;

bool Channels::isOpen(ChannelNumber channel) const {
  return inTable(channel) && table_[slot(channel)];
}

void Channels::refuseIfOpen(const std::string& fullName, bool replacing) const {
  for (const auto& file : usedSlots()) {
    if (file && file->fullName == fullName && !(replacing && file->beingReplaced)) {
      raiseError(ErrorNumber::fileAlreadyOpen, file->context());
    }
  }
}

HostLocation Channels::locate(const ResolvedName& name, const LinkEnds& ends, Presence presence) {
  if (std::optional<HostLocation> there = ends.find(fs_, name)) return *there;
  HostLocation where = paths_.locate(name, presence);
  refuseIfAmbiguous(notices_, name, where);
  return where;
}

HostLocation Channels::locateTarget(const ResolvedName& name, const LinkEnds& ends,
                                    Presence presence, bool toMake) {
  if (std::optional<HostLocation> there = ends.find(fs_, name)) return *there;
  const auto spelling = vacated_.find(name.fullName);
  if (spelling == vacated_.end() && toMake) {
    HostLocation where = paths_.locateToMake(name);
    refuseIfAmbiguous(notices_, name, where);
    return where;
  }
  if (spelling == vacated_.end()) return locate(name, ends, presence);
  // Under the name's own spelling one look answers; under another, the
  // name may have come back in any spelling meanwhile.
  const std::string& written = name.components.back().spelling;
  const bool ownSpelling = spelling->second == written;
  HostLocation where = !ownSpelling ? locate(name, ends, Presence::mayBeAbsent)
                       : toMake     ? paths_.locateAsToMake(name, spelling->second)
                                    : paths_.locateAs(name, spelling->second);
  if (!ownSpelling && !where.failure && !where.exists) {
    // That lookup has just found the name under neither its upper- nor its
    // lower-case spelling, in the directory it walked to: the vacated one
    // among them needs no look of its own.
    if (spelling->second == asciiUpper(written) || spelling->second == asciiLower(written)) {
      where.path = joinHost(where.directory, spelling->second);
    } else {
      where = paths_.locateAs(name, spelling->second);
    }
  }
  refuseIfAmbiguous(notices_, name, where);
  return where;
}

// Keeps only the last path component, "files.bbs" for "/srv/up/files.bbs". Without a slash, rfind
// gives npos, and adding 1 wraps to 0, so the whole string is kept. A later call for the same name
// replaces the entry.
void Channels::vacated(const std::string& fullName, const std::string& hostPath) {
  vacated_[fullName] = hostPath.substr(hostPath.rfind('/') + 1);
}

void Channels::expectSpelling(const PlacedName& name, const std::string& hostName) {
  vacated_[paths_.resolve(name.text.bytes()).fullName] = hostName;
}

void Channels::failWrite(ChannelNumber channel, const PendingFailure& failure) {
  std::unique_ptr<TextFile>& file = table_[slot(channel)];
  const ErrorContext context = file->context(failure.errnoValue);
  if (failure.number == ErrorNumber::diskFull) {
    // What the host did write stays; the channel is given up, and its
    // handle closed with it.
    file.reset();
  }
  raiseError(failure.number, context);
}

void Channels::closeChannel(ChannelNumber channel) {
  if (!isOpen(channel)) return;
  // Taken out of the table first: the channel is free whatever fails below.
  std::unique_ptr<TextFile> file = std::move(table_[slot(channel)]);
  const std::optional<PendingFailure> flushed = file->flushForClose();
  const std::optional<PendingFailure> closed = file->closeHandle();
  if (flushed) file->raise(*flushed);
  if (closed) file->raise(*closed);
}

void Channels::closeAllChannels() {
  for (int number = 1; number <= count; ++number) closeChannel(ChannelNumber(number));
}

void Channels::syncChannel(ChannelNumber channel) {
  aboutToWait();
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (const auto failed = file.flushForClose()) failWrite(channel, *failed);
  const HostResult<void> synced = fs_.sync(file.handle);
  if (!synced.ok()) raiseError(ErrorNumber::deviceIoError, file.context(synced.errnoValue));
}

void Channels::syncDirectoryOf(const PlacedName& name) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  const std::optional<HostLocation> there = name.ends.find(fs_, resolved);
  const HostLocation where = there ? *there : paths_.directoryOf(resolved);
  refuseIfAmbiguous(notices_, resolved, where);
  if (where.failure) raiseLocateFailure(resolved.fullName, where);
  // A lock's handle serves where it is the directory the walk has just
  // reached, as the status the walk took of it says.
  const std::optional<HostHandle> held = directoryLocks_ && where.directoryStatus
                                             ? directoryLocks_->handleOf(*where.directoryStatus)
                                             : std::nullopt;
  const HostResult<void> synced =
      held ? fs_.syncOpenDirectory(*held) : fs_.syncDirectory(where.directory);
  if (!synced.ok()) {
    raiseError(ErrorNumber::deviceIoError, {resolved.fullName, where.directory, synced.errnoValue});
  }
}

}  // namespace tagsmith
