// Symbolic links at the names the job works with, and the rights a new
// file takes over from the one it replaces.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/base/ascii.h"
#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/attribute_keeping.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"

namespace tagsmith {
namespace {

std::string directoryPart(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

// As the kernel, which gives up after 40 links.
constexpr int mostLinks = 40;

}  // namespace

Channels::Entry Channels::entryOf(const ResolvedName& resolved, const LinkEnds& ends,
                                  Presence presence) {
  HostLocation where = locate(resolved, ends, presence);
  if (where.failure == ErrorNumber::deviceUnavailable) raiseLocateFailure(resolved.fullName, where);
  // A directory that could not be listed is named itself.
  const auto refuse = [&](int errnoValue) {
    raiseError(ErrorNumber::pathFileAccessError,
               {resolved.fullName, where.path.empty() ? where.directory : where.path, errnoValue});
  };
  if (where.unreadable()) refuse(where.errnoValue);
  if (where.failure || !where.exists) return {std::move(where), HostKind::missing, {}};
  // The lookup follows links; only the entry itself tells one.
  const HostResult<HostStatus> entry =
      where.statuses ? where.statuses->entry : fs_.linkStatus(where.path);
  if (!entry.ok() && !Errno(entry.errnoValue).missing()) refuse(entry.errnoValue);
  if (!entry.ok()) return {std::move(where), HostKind::missing, {}};
  const HostKind kind = entry.value.kind == HostKind::link ? HostKind::link : where.kind;
  return {std::move(where), kind, entry.value};
}

HostKind Channels::entryKind(const PlacedName& name) {
  aboutToWait();
  return entryOf(paths_.resolve(name.text.bytes()), name.ends, Presence::mayBeAbsent).kind;
}

// The lookup that tells a link also gives its place: a name is looked up
// once, its directory read at most once, for both.
std::optional<Channels::DroppedName> Channels::dropForeignName(const PlacedName& name) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  const Entry entry = entryOf(resolved, name.ends, Presence::mayBeAbsent);
  const bool secondName = entry.kind == HostKind::regular && entry.status.links > 1;
  if (entry.kind != HostKind::link && !secondName) return std::nullopt;
  refuseIfOpen(resolved.fullName);
  const HostLocation& where = entry.where;
  const HostResult<void> removed = fs_.remove(where.path);
  if (!removed.ok() && !Errno(removed.errnoValue).missing()) {
    raiseError(ErrorNumber::pathFileAccessError,
               {resolved.fullName, where.path, removed.errnoValue});
  }
  return DroppedName{where.path, secondName ? entry.status.links : 0};
}

// A link that leads nowhere (the file it led to deleted by a run cut short
// before its new list took the place) still names the place: the new list
// waits beside it.
LinkEnds Channels::linkEndsOf(const Text& name, std::initializer_list<Text> beside) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.bytes());
  Entry link = entryOf(resolved, LinkEnds::none(), Presence::mustExist);
  LinkEnds ends;
  if (link.kind != HostKind::link) return ends;
  std::string end = std::move(link.where.path);
  const auto refuse = [&](int errnoValue) {
    raiseError(ErrorNumber::pathFileAccessError, {resolved.fullName, end, errnoValue});
  };
  for (int followed = 0;; ++followed) {
    if (followed == mostLinks) refuse(ELOOP);
    const HostResult<std::string> target = fs_.linkTarget(end);
    if (!target.ok()) refuse(target.errnoValue);
    end = target.value.starts_with('/') ? target.value : directoryPart(end) + "/" + target.value;
    const HostResult<HostStatus> entry = fs_.linkStatus(end);
    if (!entry.ok() && !Errno(entry.errnoValue).missing()) refuse(entry.errnoValue);
    if (!entry.ok() || entry.value.kind != HostKind::link) break;
  }
  // The directory by its real path, as the sysop finds it named.
  const HostResult<std::string> place = fs_.realPath(directoryPart(end));
  const std::string directory = place.ok() ? place.value : directoryPart(end);
  for (const Text& besideName : beside) {
    const ResolvedName besideResolved = paths_.resolve(besideName.bytes());
    ends.add(besideResolved.fullName,
             directory + "/" + asciiLower(besideResolved.components.back().spelling));
  }
  ends.add(resolved.fullName, directory + end.substr(end.rfind('/')));
  return ends;
}

Channels::FileNames Channels::namesOfOpen(ChannelNumber channel) {
  const TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  const HostResult<HostStatus> status = fs_.openStatus(file.handle);
  return {file.hostPath,
          status.ok() && status.value.kind == HostKind::regular ? status.value.links : 1};
}

void Channels::keepAttributesOf(ChannelNumber channel, const PlacedName& model) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  const ResolvedName resolved = paths_.resolve(model.text.bytes());
  // A model open on a channel is where the channel has it, with no lookup:
  // the list being copied, in a directory that may hold thousands of files.
  HostLocation where;
  const auto slots = usedSlots();
  const auto open = std::find_if(slots.begin(), slots.end(), [&](const auto& other) {
    return other && other->fullName == resolved.fullName;
  });
  if (open != slots.end()) {
    where.path = (*open)->hostPath;
    where.exists = true;
  } else {
    where = locate(resolved, model.ends, Presence::mustExist);
  }
  if (where.failure || !where.exists) return;
  const KeptAttributes kept = open != slots.end() ? KeptAttributes::of(fs_, (*open)->handle)
                                                  : KeptAttributes::of(fs_, where.path);
  // A file open on a channel is the one its handle has, as for the
  // attributes above: no walk down its path.
  const HostResult<HostStatus> wanted =
      open != slots.end() ? fs_.openStatus((*open)->handle) : fileStatus(fs_, where);
  const HostResult<HostStatus> has = fs_.openStatus(file.handle);
  if (has.ok()) file.heldFile.emplace(has.value.device, has.value.inode);
  if (!wanted.ok() || !has.ok()) {
    notices_.add(where.path, std::string("its owner, group and mode could not be read to keep: ") +
                                 Errno(wanted.ok() ? has.errnoValue : wanted.errnoValue).words());
    return;
  }
  const auto tell = [&](const char* what, unsigned value, const char* format, int errnoValue) {
    char number[16];
    std::snprintf(number, sizeof number, format, value);
    notices_.add(where.path,
                 std::string("the ") + what + " (" + number +
                     ") could not be kept on the new file: " + Errno(errnoValue).words());
  };
  // The owner first: a change of owner clears the set-id bits that the
  // mode then sets.
  bool groupDone = wanted.value.group == has.value.group;
  if (wanted.value.owner != has.value.owner) {
    const HostResult<void> given =
        fs_.setOwner(file.handle, wanted.value.owner, wanted.value.group);
    if (given.ok()) {
      groupDone = true;
    } else {
      tell("owner", wanted.value.owner, "uid %u", given.errnoValue);
    }
  }
  if (!groupDone) {
    const HostResult<void> given = fs_.setOwner(file.handle, keepId, wanted.value.group);
    if (!given.ok()) tell("group", wanted.value.group, "gid %u", given.errnoValue);
  }
  // The owner's write bit stays: the run still writes the new file after
  // this, and a list or log its owner may not write is one the board can
  // no longer append to.
  const std::uint32_t mode = kept.modeFor(wanted.value.mode) | 0200;
  if (mode != has.value.mode) {
    const HostResult<void> set = fs_.setMode(file.handle, mode);
    if (!set.ok()) tell("mode", mode, "%04o", set.errnoValue);
  }
  if (const std::string lost = kept.giveTo(fs_, file.handle); !lost.empty()) {
    notices_.add(where.path, lost);
  }
}

}  // namespace tagsmith
