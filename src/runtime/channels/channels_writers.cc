// Holding other writers off a file that is about to be deleted, and
// deleting it while it is still read.
#include <algorithm>
#include <string>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"

namespace tagsmith {

bool Channels::tellUnheld(const TextFile& file, int errnoValue) {
  // A file system without leases is told once per directory, as one
  // without locks is; a file of another user once per file.
  const Errno error(errnoValue);
  if (error.noLeases() || error.ownerOnly()) {
    const bool owner = error.ownerOnly();
    const std::string told =
        owner ? file.hostPath : file.hostPath.substr(0, file.hostPath.rfind('/'));
    notices_.addOnce(told, owner ? "only its owner can hold other writers off before it is "
                                   "deleted; what another process writes to it after may be lost"
                                 : "the file system keeps no leases; other writers cannot be held "
                                   "off a file before it is deleted, and what they write to it "
                                   "after may be lost");
    return true;
  }
  return false;
}

bool Channels::noWriterHasItOpen(int channel) {
  TextFile& file = inputFile(channel);
  if (file.writersHeld) return true;
  aboutToWait();
  const HostResult<void> held = fs_.holdOffWriters(file.handle, std::chrono::milliseconds(0));
  if (held.ok()) {
    const HostResult<void> let = fs_.letWritersIn(file.handle);
    if (!let.ok()) raiseError(ErrorNumber::pathFileAccessError, file.context(let.errnoValue));
    return true;
  }
  if (Errno(held.errnoValue).wouldBlock() || tellUnheld(file, held.errnoValue)) return false;
  raiseError(ErrorNumber::pathFileAccessError, file.context(held.errnoValue));
}

bool Channels::holdOffWriters(int channel, std::chrono::milliseconds patience) {
  TextFile& file = inputFile(channel);
  // Held already, it stays held: asking the host again while a writer
  // waits would wait for that writer, which waits for this hold.
  if (file.writersHeld) return true;
  aboutToWait();
  const HostResult<void> held = fs_.holdOffWriters(file.handle, patience);
  file.writersHeld = held.ok();
  if (held.ok()) return true;
  const int errnoValue = held.errnoValue;
  if (tellUnheld(file, errnoValue)) return false;
  if (Errno(errnoValue).wouldBlock()) {
    // Said in the program's words: the host's own for EAGAIN, which the
    // error's notice would give, tells the sysop nothing.
    notices_.add(file.hostPath,
                 "another process keeps it open for writing; the run stops here and leaves it "
                 "in place");
    raiseError(ErrorNumber::permissionDenied);
  }
  raiseError(ErrorNumber::pathFileAccessError, file.context(errnoValue));
}

bool Channels::writerWaiting(int channel) {
  TextFile& file = inputFile(channel);
  const HostResult<bool> waiting = fs_.writerWaiting(file.handle);
  if (!waiting.ok()) {
    raiseError(ErrorNumber::pathFileAccessError, file.context(waiting.errnoValue));
  }
  return waiting.value;
}

void Channels::letWritersIn(int channel) {
  TextFile& file = inputFile(channel);
  file.writersHeld = false;
  const HostResult<void> let = fs_.letWritersIn(file.handle);
  if (!let.ok()) raiseError(ErrorNumber::pathFileAccessError, file.context(let.errnoValue));
}

// The file is the one the channel opened, under the name it was opened
// by: no lookup is made again.
void Channels::deleteOpenFile(int channel) {
  const TextFile& file = inputFile(channel);
  aboutToWait();
  removeHostFile(file.fullName, file.hostPath, false);
}

void Channels::dropOpenFile(int channel) {
  const TextFile& file = inputFile(channel);
  aboutToWait();
  removeHostFile(file.fullName, file.hostPath, true);
}

}  // namespace tagsmith
