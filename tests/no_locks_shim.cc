// Preloaded into the real program, this plays a file system that keeps no
// locks, as an NFS mount without its lock service does: every flock fails
// with ENOLCK.
#include <sys/file.h>

#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
