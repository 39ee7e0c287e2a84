#include "runtime/channels/errno_map.h"

#include <cerrno>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

// A sharing or lock conflict with another process.  Linux reports one only
// where locks are enforced (EAGAIN, which is also EWOULDBLOCK); EDEADLK
// comes from a lock wait.
bool lockConflict(int error) {
  return error == EAGAIN || error == EDEADLK;
}

// The host said no for reasons of rights or of what the name is.
bool refusal(int error) {
  switch (error) {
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

bool diskFull(int error) {
  return error == ENOSPC || error == EDQUOT;
}

}  // namespace

int openErrorNumber(int error, ChannelMode mode, bool creating) {
  if (error == ENOTDIR) return err::pathNotFound;
  if (error == ENOENT) return mode == ChannelMode::input ? err::fileNotFound : err::pathNotFound;
  if (lockConflict(error)) return err::permissionDenied;
  if (refusal(error)) return err::pathFileAccessError;
  if (creating && diskFull(error)) return err::tooManyFiles;
  // No handle or memory left is the table's "any other failure"; when
  // creating, everything else is a refused creation.
  const bool outOfResources = error == EMFILE || error == ENFILE || error == ENOMEM;
  if (creating && !outOfResources) return err::pathFileAccessError;
  switch (mode) {
    case ChannelMode::input:
      return err::fileNotFound;
    case ChannelMode::output:
      return err::tooManyFiles;
    case ChannelMode::append:
      return err::pathFileAccessError;
  }
  return err::pathFileAccessError;
}

int readErrorNumber(int error) {
  return lockConflict(error) ? err::permissionDenied : err::pathFileAccessError;
}

int writeErrorNumber(int error) {
  if (diskFull(error)) return err::diskFull;
  return readErrorNumber(error);
}

int deleteErrorNumber(int error) {
  return refusal(error) || error == EBUSY ? err::pathFileAccessError : err::fileNotFound;
}

int renameErrorNumber(int error) {
  if (error == EXDEV) return err::renameAcrossDisks;
  if (error == ENOTDIR) return err::pathNotFound;
  if (error == ENOENT) return err::fileNotFound;
  if (refusal(error) || error == ENOTEMPTY || error == EBUSY || error == EINVAL) {
    return err::fileAlreadyExists;
  }
  return err::illegalFunctionCall;
}

}  // namespace tagsmith
