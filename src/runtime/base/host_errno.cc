#include "runtime/base/host_errno.h"

#include <cerrno>
#include <cstring>

namespace tagsmith {

Errno Errno::noSpaceLeft() {
  return Errno(ENOSPC);
}

std::string Errno::words() const {
  return std::strerror(value_);
}

bool Errno::missing() const {
  return value_ == ENOENT;
}

bool Errno::notADirectory() const {
  return value_ == ENOTDIR;
}

bool Errno::exists() const {
  return value_ == EEXIST;
}

bool Errno::accessDenied() const {
  return value_ == EACCES;
}

bool Errno::notPermitted() const {
  return value_ == EPERM;
}

bool Errno::ownerOnly() const {
  return accessDenied() || notPermitted();
}

bool Errno::readOnly() const {
  return value_ == EROFS;
}

bool Errno::busy() const {
  return value_ == EBUSY || runningProgram();
}

bool Errno::runningProgram() const {
  return value_ == ETXTBSY;
}

bool Errno::isDirectory() const {
  return value_ == EISDIR;
}

bool Errno::notEmpty() const {
  return value_ == ENOTEMPTY;
}

bool Errno::tooManyLinks() const {
  return value_ == ELOOP;
}

bool Errno::noDevice() const {
  return value_ == ENXIO;
}

bool Errno::invalid() const {
  return value_ == EINVAL;
}

bool Errno::otherFileSystem() const {
  return value_ == EXDEV;
}

bool Errno::noSpace() const {
  return value_ == ENOSPC || value_ == EDQUOT || value_ == EFBIG;
}

bool Errno::outOfResources() const {
  return value_ == EMFILE || value_ == ENFILE || value_ == ENOMEM;
}

bool Errno::wouldBlock() const {
  return value_ == EAGAIN;
}

bool Errno::lockConflict() const {
  return wouldBlock() || value_ == EDEADLK;
}

bool Errno::unsupported() const {
  return value_ == EOPNOTSUPP;
}

bool Errno::noLeases() const {
  return value_ == EINVAL || value_ == ENOSYS || unsupported();
}

bool Errno::noLocks() const {
  return value_ == ENOLCK || unsupported() || value_ == ENOSYS || value_ == EINVAL;
}

bool Errno::noSuchAttribute() const {
  return value_ == ENODATA;
}

bool Errno::interrupted() const {
  return value_ == EINTR;
}

bool Errno::readerGone() const {
  return value_ == EPIPE;
}

}  // namespace tagsmith
