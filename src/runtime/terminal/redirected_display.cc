#include "runtime/terminal/redirected_display.h"

#include "runtime/terminal/write_all.h"

namespace tagsmith {

void RedirectedDisplay::show(const ConsoleState&, const ScreenChanges& changes) {
  if (!changes.stream.empty()) writeAll(fd_, changes.stream);
}

void RedirectedDisplay::writeSystemText(std::string_view bytes) {
  writeAll(fd_, bytes);
}

}  // namespace tagsmith
