#include "runtime/channels/errno_map.h"

#include <cerrno>

namespace tagsmith {
namespace {

// A sharing or lock conflict with another process.  Linux reports one only
// where locks are enforced (EAGAIN, which is also EWOULDBLOCK); EDEADLK
// comes from a lock wait.
bool lockConflict(int errnoValue) {
  return errnoValue == EAGAIN || errnoValue == EDEADLK;
}

// The host said no for reasons of rights or of what the name is.
bool refusal(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    case ELOOP:
    case ENXIO:
      return true;
    default:
      return false;
  }
}

// A write past the file-size limit (ulimit -f) is a full disk to the job.
bool diskFull(int errnoValue) {
  return errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG;
}

}  // namespace

ErrorNumber openErrorNumber(int errnoValue, ChannelMode mode, bool creating) {
  if (errnoValue == ENOTDIR) return ErrorNumber::pathNotFound;
  if (errnoValue == ENOENT)
    return mode == ChannelMode::input ? ErrorNumber::fileNotFound : ErrorNumber::pathNotFound;
  if (lockConflict(errnoValue)) return ErrorNumber::permissionDenied;
  if (refusal(errnoValue)) return ErrorNumber::pathFileAccessError;
  if (creating && diskFull(errnoValue)) return ErrorNumber::tooManyFiles;
  // No handle or memory left is the table's "any other failure"; when
  // creating, everything else is a refused creation.
  const bool outOfResources = errnoValue == EMFILE || errnoValue == ENFILE || errnoValue == ENOMEM;
  if (creating && !outOfResources) return ErrorNumber::pathFileAccessError;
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
  return lockConflict(errnoValue) ? ErrorNumber::permissionDenied
                                  : ErrorNumber::pathFileAccessError;
}

ErrorNumber writeErrorNumber(int errnoValue) {
  if (diskFull(errnoValue)) return ErrorNumber::diskFull;
  return readErrorNumber(errnoValue);
}

ErrorNumber deleteErrorNumber(int errnoValue) {
  return refusal(errnoValue) || errnoValue == EBUSY ? ErrorNumber::pathFileAccessError
                                                    : ErrorNumber::fileNotFound;
}

ErrorNumber renameErrorNumber(int errnoValue) {
  if (errnoValue == EXDEV) return ErrorNumber::renameAcrossDisks;
  if (errnoValue == ENOTDIR) return ErrorNumber::pathNotFound;
  if (errnoValue == ENOENT) return ErrorNumber::fileNotFound;
  // Rights, a read-only disk, an immutable or busy file: the host refused,
  // and nothing need stand at the new name.  58 would have the handler
  // delete the file there.
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return ErrorNumber::pathFileAccessError;
    default:
      break;
  }
  if (refusal(errnoValue) || errnoValue == ENOTEMPTY || errnoValue == EINVAL) {
    return ErrorNumber::fileAlreadyExists;
  }
  return ErrorNumber::illegalFunctionCall;
}

}  // namespace tagsmith
