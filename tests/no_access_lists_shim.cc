// Preloaded into the real program, this plays a file system that holds no
// access lists, as one mounted without them does: setting a file's list
// fails with EOPNOTSUPP.  Every other attribute is set as the disk sets it.
#include <dlfcn.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  if (std::strcmp(name, "system.posix_acl_access") == 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  static const auto real = reinterpret_cast<int (*)(int, const char*, const void*, size_t, int)>(
      dlsym(RTLD_NEXT, "fsetxattr"));
  return real(fd, name, value, size, flags);
}
