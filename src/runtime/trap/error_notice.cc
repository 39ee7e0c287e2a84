/*
 * Turns an error's context into a subject and a reason and adds them to the notices as one entry.
 */
#include "runtime/trap/error_notice.h"

#include <cstring>
#include <string>

#include "runtime/base/error_texts.h"

namespace tagsmith {

void noteError(Notices& notices, const RunError& error) {
  const ErrorContext& context = error.context;
  if (context.dosName.empty() && context.hostPath.empty()) return;
  std::string subject = context.dosName.empty() ? context.hostPath : context.dosName;
  // With a host path alone, the subject already is that path, so it is not repeated in brackets.
  if (!context.dosName.empty() && !context.hostPath.empty()) {
    subject += " (" + context.hostPath + ")";
  }
  const std::string reason = context.errnoValue != 0 ? std::strerror(context.errnoValue)
                                                     : std::string(errorText(error.number));
  notices.add(subject, reason);
}

}  // namespace tagsmith
