/*
 * Gathers the console's stream and the system's text in one string, in call order, and writes it
 * at a flush.
 */
#include "runtime/terminal/redirected_display.h"

#include "runtime/terminal/write_all.h"

namespace tagsmith {

void RedirectedDisplay::show(const ConsoleState&, const ScreenChanges& changes) {
  kept_ += changes.stream;
}

void RedirectedDisplay::writeSystemText(std::string_view bytes) {
  kept_ += bytes;
}

void RedirectedDisplay::flush() {
  if (kept_.empty()) return;
  writeAll(fd_, kept_);
  kept_.clear();
}

}  // namespace tagsmith
