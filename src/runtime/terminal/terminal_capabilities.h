// What the terminal on standard output can do, as its terminfo entry says.
//
// The screen is drawn by moving the cursor about; a terminal that cannot
// (TERM=dumb, TERM unset, a printing terminal, an entry the system does not
// know) gets the plain lines a redirected run writes instead.  The answer
// comes from the terminal's capabilities, not from a list of names, so any
// terminal described in terminfo is judged by what it offers.
#pragma once

namespace tagsmith {

[[nodiscard]] bool terminalAddressesCursor(int fd);

}  // namespace tagsmith
