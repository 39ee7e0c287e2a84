/*
 * Keeps the terminal's two modes and the screen's descriptor in process-wide variables, where
 * signal handlers can reach them, and installs those handlers for the life of an EndSignals
 * object. The owners register their state through the static keep functions and withdraw it with
 * the forget functions; giveBack and takeBack act only on what is registered. A continued program
 * is noted in a flag that the display later collects through takeContinued.
 */
#include "runtime/terminal/end_signals.h"

#include <unistd.h>

#include <cerrno>

#include "runtime/terminal/console_setup_error.h"

namespace tagsmith {
namespace {

volatile std::sig_atomic_t modeKept = 0;
int modeFd = -1;
termios previousMode{};
termios runMode{};
volatile std::sig_atomic_t resetKept = 0;
int resetFd = -1;
volatile std::sig_atomic_t continued = 0;

void writeToScreen(const char* bytes, std::size_t size) {
  if (!resetKept) return;
  // A handler has no way to act on a failed write, so the result is dropped.
  const ssize_t ignored = ::write(resetFd, bytes, size);
  static_cast<void>(ignored);
}

void giveBack() {
  if (modeKept) ::tcsetattr(modeFd, TCSANOW, &previousMode);
  // The size less one leaves out the terminating NUL.
  writeToScreen(EndSignals::displayReset, sizeof EndSignals::displayReset - 1);
}

void giveBackAndEnd(int signal) {
  giveBack();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  // Blocked until this handler returns, then delivered with its default
  // action, so the parent sees the program end by that signal.
  ::raise(signal);
}

// Stops with the default action, so the shell sees the program stopped by
// SIGTSTP, and comes back here once continued.
void giveBackAndStop(int signal) {
  // The handler may interrupt code that is about to read errno, so the value is put back before
  // returning.
  const int savedErrno = errno;
  giveBack();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  struct sigaction ours {};
  ::sigaction(signal, &byDefault, &ours);
  // A signal is blocked while its own handler runs, so without unblocking it the raise would stay
  // pending and the stop would not happen here, between giving back and reinstalling the handler.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(signal);
  ::sigprocmask(SIG_BLOCK, &stop, nullptr);
  ::sigaction(signal, &ours, nullptr);
  errno = savedErrno;
}

void takeBack(int) {
  const int savedErrno = errno;
  if (modeKept) ::tcsetattr(modeFd, TCSANOW, &runMode);
  writeToScreen(EndSignals::hideCursor, sizeof EndSignals::hideCursor - 1);
  continued = 1;
  errno = savedErrno;
}

using Handler = void (*)(int);

Handler handlerFor(int signal) {
  switch (signal) {
    case SIGTSTP:
      return giveBackAndStop;
    case SIGCONT:
      return takeBack;
    case SIGPIPE:
    case SIGXFSZ:
      return SIG_IGN;
    default:
      return giveBackAndEnd;
  }
}

}  // namespace

EndSignals::EndSignals() {
  continued = 0;
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = handlerFor(signals_[i]);
    // The stop and the end block each other, so the terminal is given back
    // and taken again in turn, never at once.
    sigemptyset(&action.sa_mask);
    for (const int other : {SIGTERM, SIGHUP, SIGINT, SIGTSTP}) sigaddset(&action.sa_mask, other);
    // Lets restartable system calls go on after a continue instead of failing with EINTR.
    if (signals_[i] == SIGCONT) action.sa_flags = SA_RESTART;
    if (::sigaction(signals_[i], nullptr, &previous_[i]) != 0) {
      // The destructor does not run when the constructor throws, so the handlers installed so far
      // are removed here.
      putBack();
      throw ConsoleSetupError("cannot read a signal's action");
    }
    // Leaves installed_ false, so putBack does not touch this signal either.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    if (::sigaction(signals_[i], &action, nullptr) != 0) {
      putBack();
      throw ConsoleSetupError("cannot install a signal handler");
    }
    installed_[i] = true;
  }
}

EndSignals::~EndSignals() {
  putBack();
}

void EndSignals::putBack() {
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    if (installed_[i]) ::sigaction(signals_[i], &previous_[i], nullptr);
    installed_[i] = false;
  }
}

void EndSignals::keepTerminalMode(int fd, const termios& previous, const termios& run) {
  // Cleared first and set last, so a handler that interrupts the copying sees no registered mode
  // rather than a half-written one.
  modeKept = 0;
  modeFd = fd;
  previousMode = previous;
  runMode = run;
  modeKept = 1;
}

void EndSignals::forgetTerminalMode() {
  modeKept = 0;
}

void EndSignals::keepDisplayReset(int fd) {
  resetKept = 0;
  resetFd = fd;
  resetKept = 1;
}

void EndSignals::forgetDisplayReset() {
  resetKept = 0;
}

bool EndSignals::takeContinued() {
  if (!continued) return false;
  // Several continues before the display asks lead to a single redraw.
  continued = 0;
  return true;
}

}  // namespace tagsmith
