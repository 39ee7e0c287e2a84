#include "runtime/channels/board_user.h"

#include <string>

#include "runtime/base/host_errno.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/name_lookup.h"

namespace tagsmith {

BoardUser::BoardUser(HostFileSystem& fs, const DriveTable& drives, Notices& notices)
    : fs_(fs), paths_(fs, drives), notices_(notices) {}

void BoardUser::becomeOwnerOfDirectoryOf(const Text& name) {
  if (fs_.effectiveUser() != 0) return;
  const std::string directory = hostDirectoryOf(paths_, notices_, paths_.resolve(name.bytes()));
  const HostResult<HostStatus> status = fs_.status(directory);
  if (!status.ok()) {
    raiseError(ErrorNumber::pathFileAccessError, {{}, directory, status.errnoValue});
  }
  // A directory root owns is a board only root can change: no other user
  // has a better claim to it, and any other would only fail to write it.
  // The run stays root there.
  const HostId owner = status.value.owner;
  const HostId group = status.value.group;
  if (owner == 0) return;
  const HostResult<void> became = fs_.becomeUser(owner, group);
  if (became.ok()) return;
  // Going on as root would do what this exists to prevent: a log line
  // could steer the run to a file the board's user could not write.  So
  // the run ends here, before it has touched a file.
  notices_.add(directory, "cannot become its owner (user " + std::to_string(owner) + ", group " +
                              std::to_string(group) + "): " + Errno(became.errnoValue).words() +
                              "; this run touched no file");
  raiseError(ErrorNumber::permissionDenied);
}

}  // namespace tagsmith
