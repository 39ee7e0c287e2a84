#include "runtime/terminal/terminal_capabilities.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace tagsmith {

bool terminalAddressesCursor(int fd) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') return false;
  // With a place for the error, terminfo reports a missing entry there
  // instead of printing it and ending the program.
  int error = 0;
  if (setupterm(name, fd, &error) != OK) return false;
  const char* cursorAddress = tigetstr("cup");
  const bool addresses = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addresses;
}

}  // namespace tagsmith
