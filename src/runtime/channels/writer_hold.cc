#include "runtime/channels/writer_hold.h"

#include "runtime/base/host_errno.h"

namespace tagsmith {
namespace {

[[noreturn]] void refuse(const ErrorContext& named, int errnoValue) {
  raiseError(ErrorNumber::pathFileAccessError, {named.dosName, named.hostPath, errnoValue});
}

}  // namespace

bool WriterHold::tellUnheld(const std::string& hostPath, int errnoValue, Notices& notices) {
  // A file system without leases is told once per directory, as one
  // without locks is; a file of another user once per file.
  const Errno error(errnoValue);
  if (error.noLeases() || error.ownerOnly()) {
    const bool owner = error.ownerOnly();
    const std::string told = owner ? hostPath : hostPath.substr(0, hostPath.rfind('/'));
    notices.addOnce(told, owner ? "only its owner can hold other writers off before it is "
                                  "deleted; what another process writes to it after may be lost"
                                : "the file system keeps no leases; other writers cannot be held "
                                  "off a file before it is deleted, and what they write to it "
                                  "after may be lost");
    return true;
  }
  return false;
}

bool WriterHold::noWriterHasItOpen(const ErrorContext& named, Notices& notices) {
  if (held_) return true;
  const HostResult<void> held = fs_.holdOffWriters(file_, WriterWait{});
  if (held.ok()) {
    const HostResult<void> let = fs_.letWritersIn(file_);
    if (!let.ok()) refuse(named, let.errnoValue);
    return true;
  }
  if (Errno(held.errnoValue).wouldBlock() || tellUnheld(named.hostPath, held.errnoValue, notices)) {
    return false;
  }
  refuse(named, held.errnoValue);
}

bool WriterHold::holdOff(const WriterWait& wait, const ErrorContext& named, Notices& notices) {
  // Held already, it stays held: asking the host again while a writer
  // waits would wait for that writer, which waits for this hold.
  if (held_) return true;
  const HostResult<void> held = fs_.holdOffWriters(file_, wait);
  held_ = held.ok();
  if (held.ok()) return true;
  const int errnoValue = held.errnoValue;
  if (tellUnheld(named.hostPath, errnoValue, notices)) return false;
  if (Errno(errnoValue).wouldBlock()) {
    // Said in the program's words: the host's own for EAGAIN, which the
    // error's notice would give, tells the sysop nothing.
    notices.add(named.hostPath,
                "another process keeps it open for writing; the run stops here and leaves it "
                "in place");
    raiseError(ErrorNumber::permissionDenied);
  }
  refuse(named, errnoValue);
}

bool WriterHold::writerWaiting(const ErrorContext& named) const {
  const HostResult<bool> waiting = fs_.writerWaiting(file_);
  if (!waiting.ok()) refuse(named, waiting.errnoValue);
  return waiting.value;
}

void WriterHold::letIn(const ErrorContext& named) {
  held_ = false;
  const HostResult<void> let = fs_.letWritersIn(file_);
  if (!let.ok()) refuse(named, let.errnoValue);
}

}  // namespace tagsmith
