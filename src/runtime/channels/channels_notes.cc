// Notes: facts kept on a file in an extended attribute of the program's.
#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/errno_map.h"
#include "runtime/channels/opened_file.h"

namespace tagsmith {
namespace {

// ENOTSUP is the same number on Linux.
bool keepsNoAttributes(int errnoValue) {
  return errnoValue == EOPNOTSUPP;
}

// A user. attribute needs the right to write the file, which a list kept
// read-only does not give its user (the list is still replaced, as a
// rename needs no right on the file): that file takes no note either.
bool takesNoNote(int errnoValue) {
  return keepsNoAttributes(errnoValue) || errnoValue == EACCES || errnoValue == EPERM;
}

}  // namespace

bool Channels::noteOnOpen(ChannelNumber channel, const std::string& attribute,
                          const std::string& value) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  // What the channel holds is written first: the note tells of the file
  // as written, never of bytes still to come.
  if (const auto failed = file.flushForClose()) failWrite(channel, *failed);
  const HostResult<void> given = fs_.setExtendedAttribute(file.handle, attribute, value);
  if (given.ok()) return true;
  if (takesNoNote(given.errnoValue)) return false;
  raiseError(writeErrorNumber(given.errnoValue), file.context(given.errnoValue));
}

bool Channels::noteDurably(const PlacedName& name, const std::string& attribute,
                           const std::string& value) {
  aboutToWait();
  const ClosedFile located = locateClosedFile(name);
  const auto fail = [&](ErrorNumber number, int errnoValue) {
    raiseError(number, {located.fullName, located.where.path, errnoValue});
  };
  const HostResult<HostHandle> opened = fs_.open(located.where.path, HostAccess::read, false);
  if (!opened.ok()) {
    fail(openErrorNumber(opened.errnoValue, ChannelMode::input, false), opened.errnoValue);
  }
  OpenedFile file(fs_, opened.value);
  const HostResult<void> given = fs_.setExtendedAttribute(file.get(), attribute, value);
  if (!given.ok() && takesNoNote(given.errnoValue)) return false;
  if (!given.ok()) fail(writeErrorNumber(given.errnoValue), given.errnoValue);
  const HostResult<void> synced = fs_.sync(file.get());
  if (!synced.ok()) fail(ErrorNumber::deviceIoError, synced.errnoValue);
  const HostResult<void> closed = file.close();
  if (!closed.ok()) fail(writeErrorNumber(closed.errnoValue), closed.errnoValue);
  return true;
}

Channels::NotedFile Channels::openNotedFile(const PlacedName& name) {
  aboutToWait();
  ResolvedName resolved = paths_.resolve(name.text.bytes());
  Entry entry = entryOf(resolved, name.ends, Presence::mayBeAbsent);
  if (entry.kind != HostKind::regular) return {};
  const HostResult<HostHandle> opened = fs_.open(entry.where.path, HostAccess::read, false);
  if (!opened.ok() && Errno(opened.errnoValue).missing()) return {};
  if (!opened.ok()) {
    raiseError(ErrorNumber::pathFileAccessError,
               {resolved.fullName, entry.where.path, opened.errnoValue});
  }
  return {std::move(resolved.fullName), std::move(entry.where.path), opened.value};
}

std::optional<std::string> Channels::noteOf(const PlacedName& name, const std::string& attribute) {
  const NotedFile noted = openNotedFile(name);
  if (!noted.handle.valid()) return std::nullopt;
  OpenedFile file(fs_, noted.handle);
  HostResult<std::string> note = fs_.extendedAttribute(file.get(), attribute);
  if (!note.ok() && (note.errnoValue == ENODATA || keepsNoAttributes(note.errnoValue))) {
    return std::nullopt;
  }
  if (!note.ok()) {
    raiseError(ErrorNumber::pathFileAccessError, {noted.fullName, noted.hostPath, note.errnoValue});
  }
  return std::move(note.value);
}

void Channels::dropNote(const PlacedName& name, const std::string& attribute) {
  aboutToWait();
  const ResolvedName resolved = paths_.resolve(name.text.bytes());
  const Entry entry = entryOf(resolved, name.ends, Presence::mayBeAbsent);
  if (entry.kind != HostKind::regular) return;
  // Taken off where the lookup found the file, with no open of its own: it
  // is made on every upload.  A file gone since holds no note.  A file
  // whose rights refuse the removal took no note from this process either
  // (the host asks for the right before it looks for the note).
  const HostResult<void> taken = fs_.removeExtendedAttributeAt(entry.where.path, attribute);
  if (!taken.ok() && !Errno(taken.errnoValue).missing() && taken.errnoValue != ENODATA &&
      !takesNoNote(taken.errnoValue)) {
    raiseError(ErrorNumber::pathFileAccessError,
               {resolved.fullName, entry.where.path, taken.errnoValue});
  }
}

}  // namespace tagsmith
