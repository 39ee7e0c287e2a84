#include "runtime/trap/error_notice.h"

#include <string>

#include "runtime/base/error_texts.h"
#include "runtime/base/host_errno.h"

namespace tagsmith {
namespace {

// The host's reason, or the program's error text where the host gave
// none.  A full disk reads the same whichever way it was found.
std::string reasonOf(const RunError& error) {
  const int errnoValue = error.context.errnoValue;
  if (errnoValue != 0) return Errno(errnoValue).words();
  if (error.number == ErrorNumber::diskFull) return Errno::noSpaceLeft().words();
  return std::string(errorText(error.number));
}

// What the sysop can do about it, where the reason alone does not say.
std::string whatToDo(const RunError& error) {
  const ErrorContext& context = error.context;
  if (!context.advice.empty()) return ": " + context.advice;
  const std::string& dosName = context.dosName;
  if (error.number == ErrorNumber::deviceUnavailable && dosName.size() >= 2 && dosName[0] >= 'A' &&
      dosName[0] <= 'Z' && dosName[1] == ':') {
    const std::string drive = dosName.substr(0, 1);
    return "; set TAGSMITH_DRIVE_" + drive + " to the host directory of " + drive + ":";
  }
  if (error.number == ErrorNumber::pathNotFound && context.errnoValue == 0) {
    const std::size_t slash = context.hostPath.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < context.hostPath.size()) {
      return ": " + context.hostPath.substr(0, slash == 0 ? 1 : slash) + " has no directory " +
             context.hostPath.substr(slash + 1);
    }
  }
  if (Errno(context.errnoValue).notPermitted()) return " (immutable or append-only? lsattr tells)";
  return "";
}

}  // namespace

void noteError(Notices& notices, const RunError& error) {
  const ErrorContext& context = error.context;
  if (context.dosName.empty() && context.hostPath.empty()) return;
  std::string subject = context.dosName.empty() ? context.hostPath : context.dosName;
  if (!context.dosName.empty() && !context.hostPath.empty()) {
    subject += " (" + context.hostPath + ")";
  }
  notices.add(subject, reasonOf(error) + whatToDo(error));
}

}  // namespace tagsmith
