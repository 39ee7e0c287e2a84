// ConsoleSetupError: the console could not take over the terminal at start
// (its mode could not be read or set, a signal handler not installed).  The
// caller reports it as the start-up failure "Error during run-time
// initialization"; whatever had been changed is given back by then.
#pragma once

#include <stdexcept>

namespace tagsmith {

struct ConsoleSetupError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace tagsmith
