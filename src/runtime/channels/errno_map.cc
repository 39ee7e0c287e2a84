#include "runtime/channels/errno_map.h"

#include "runtime/base/host_errno.h"

namespace tagsmith {
namespace {

// The host said no for reasons of rights or of what the name is.
bool refusal(Errno error) {
  return error.ownerOnly() || error.readOnly() || error.isDirectory() || error.runningProgram() ||
         error.exists() || error.tooManyLinks() || error.noDevice();
}

}  // namespace

ErrorNumber openErrorNumber(int errnoValue, ChannelMode mode, bool creating) {
  const Errno error(errnoValue);
  if (error.notADirectory()) return ErrorNumber::pathNotFound;
  if (error.missing())
    return mode == ChannelMode::input ? ErrorNumber::fileNotFound : ErrorNumber::pathNotFound;
  if (error.lockConflict()) return ErrorNumber::permissionDenied;
  if (refusal(error)) return ErrorNumber::pathFileAccessError;
  if (creating && error.noSpace()) return ErrorNumber::tooManyFiles;
  // No handle or memory left is the table's "any other failure"; when
  // creating, everything else is a refused creation.
  if (creating && !error.outOfResources()) return ErrorNumber::pathFileAccessError;
  switch (mode) {
    case ChannelMode::input:
      return ErrorNumber::fileNotFound;
    case ChannelMode::output:
      return ErrorNumber::tooManyFiles;
    case ChannelMode::append:
      return ErrorNumber::pathFileAccessError;
  }
  return ErrorNumber::pathFileAccessError;
}

ErrorNumber readErrorNumber(int errnoValue) {
  return Errno(errnoValue).lockConflict() ? ErrorNumber::permissionDenied
                                          : ErrorNumber::pathFileAccessError;
}

ErrorNumber writeErrorNumber(int errnoValue) {
  if (Errno(errnoValue).noSpace()) return ErrorNumber::diskFull;
  return readErrorNumber(errnoValue);
}

ErrorNumber deleteErrorNumber(int errnoValue) {
  const Errno error(errnoValue);
  return refusal(error) || error.busy() ? ErrorNumber::pathFileAccessError
                                        : ErrorNumber::fileNotFound;
}

ErrorNumber renameErrorNumber(int errnoValue) {
  const Errno error(errnoValue);
  if (error.otherFileSystem()) return ErrorNumber::renameAcrossDisks;
  if (error.notADirectory()) return ErrorNumber::pathNotFound;
  if (error.missing()) return ErrorNumber::fileNotFound;
  // Rights, a read-only disk, an immutable or busy file: the host refused,
  // and nothing need stand at the new name.  58 would have the handler
  // delete the file there.
  if (error.ownerOnly() || error.readOnly() || error.busy()) {
    return ErrorNumber::pathFileAccessError;
  }
  if (refusal(error) || error.notEmpty() || error.invalid()) {
    return ErrorNumber::fileAlreadyExists;
  }
  return ErrorNumber::illegalFunctionCall;
}

}  // namespace tagsmith
