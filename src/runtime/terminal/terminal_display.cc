#include "runtime/terminal/terminal_display.h"

#include <sys/ioctl.h>

#include <utility>

#include "runtime/terminal/console_setup_error.h"
#include "runtime/terminal/end_signals.h"
#include "runtime/terminal/write_all.h"

namespace tagsmith {
namespace {

volatile std::sig_atomic_t resized = 0;

void noteResize(int) {
  resized = 1;
}

// A descriptor that cannot tell its size (not a terminal at all, as in a
// benchmark) is taken to be the model's size.
std::pair<int, int> terminalSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {screenRows, screenColumns};
  }
  return {size.ws_row, size.ws_col};
}

}  // namespace

TerminalDisplay::TerminalDisplay(int fd, GlyphSet glyphs)
    : fd_(fd), painter_(glyphs, terminalSize(fd).first, terminalSize(fd).second) {
  struct sigaction action {};
  action.sa_handler = noteResize;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGWINCH, &action, &previousResize_) != 0) {
    throw ConsoleSetupError("cannot watch the terminal's size");
  }
  resized = 0;
  EndSignals::keepDisplayReset(fd_);
  writeAll(fd_, EndSignals::hideCursor);
}

TerminalDisplay::~TerminalDisplay() {
  restore();
  ::sigaction(SIGWINCH, &previousResize_, nullptr);
}

void TerminalDisplay::show(const ConsoleState& state, const ScreenChanges& changes) {
  // After a stop the terminal may show anything, in any colours: all of it
  // is drawn again, as after a resize.
  const bool continued = EndSignals::takeContinued();
  if (continued) painter_.forgetCursorAndColours();
  if (resized || continued) {
    resized = 0;
    const auto [rows, columns] = terminalSize(fd_);
    painter_.resize(rows, columns);
  }
  painter_.paint(state, changes, out_);
}

// The system's text goes out in the terminal's own colours, from where the
// model's cursor stands; afterwards the painter no longer knows where the
// terminal's cursor is, so nothing moves it back.
void TerminalDisplay::writeSystemText(std::string_view bytes) {
  out_ += "\x1b[0m";
  out_ += bytes;
  painter_.forgetCursorAndColours();
}

void TerminalDisplay::flush() {
  if (out_.empty()) return;
  writeAll(fd_, out_);
  out_.clear();
}

// The cursor stays where the last output left it, so the shell goes on
// from there; the cells keep their colours, the pen does not.
void TerminalDisplay::restore() {
  if (restored_) return;
  flush();
  writeAll(fd_, EndSignals::displayReset);
  EndSignals::forgetDisplayReset();
  restored_ = true;
}

}  // namespace tagsmith
