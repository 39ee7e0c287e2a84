#include "runtime/fs/posix_user.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/fs/posix_call.h"

namespace tagsmith::posix {

HostId effectiveUser() {
  return ::geteuid();
}

HostResult<void> becomeUser(HostId user, HostId group) {
  if (::setgroups(0, nullptr) != 0) return failed();
  if (::setresgid(group, group, group) != 0) return failed();
  if (::setresuid(user, user, user) != 0) return failed();
  uid_t real = 0;
  uid_t effective = 0;
  uid_t saved = 0;
  gid_t realGroup = 0;
  gid_t effectiveGroup = 0;
  gid_t savedGroup = 0;
  if (::getresuid(&real, &effective, &saved) != 0 ||
      ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0) {
    return failed();
  }
  const bool asAsked = real == user && effective == user && saved == user && realGroup == group &&
                       effectiveGroup == group && savedGroup == group &&
                       ::getgroups(0, nullptr) == 0;
  if (!asAsked) return HostFailure{EPERM};
  return {};
}

}  // namespace tagsmith::posix
