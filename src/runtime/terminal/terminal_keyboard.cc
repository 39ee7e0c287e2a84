#include "runtime/terminal/terminal_keyboard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace tagsmith {
namespace {

using std::chrono::milliseconds;

// How long one wait may block before the caller gets to look at its clock
// and at a resized terminal, and the step for inputs poll cannot wait on.
constexpr milliseconds longestBlock{100};
constexpr milliseconds step{10};

constexpr unsigned char escape = 0x1b;

bool pollable(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  return S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

int wholeMilliseconds(Clock::Duration duration) {
  const auto ms = std::chrono::ceil<milliseconds>(duration);
  return static_cast<int>(std::min(ms, longestBlock).count());
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd)
    : fd_(fd), terminal_(::isatty(fd) == 1), canWaitForInput_(pollable(fd)) {
  if (terminal_) mode_.emplace(fd_);
}

void TerminalKeyboard::startWatch() {
  watchMark_ = queued().value_or(0);
}

bool TerminalKeyboard::newKeyWithin(Clock::Duration limit) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const std::optional<int> count = queued();
    if (count) {
      if (*count > watchMark_) return true;
      watchMark_ = std::min(watchMark_, *count);
    }
    const Clock::Duration waited = std::chrono::steady_clock::now() - start;
    if (waited >= limit || waited >= longestBlock) return false;
    if (!waitForChange(limit - waited, count == 0)) return false;
  }
}

bool TerminalKeyboard::waitForChange(Clock::Duration limit, bool queueEmpty) {
  if (queueEmpty && canWaitForInput_) {
    pollfd input{fd_, POLLIN, 0};
    const int ready = ::poll(&input, 1, wholeMilliseconds(limit));
    if (ready < 0) return false;
    // A pipe whose writer has gone reports that at once and for ever; from
    // then on only time passes.
    if (ready > 0 && (input.revents & POLLIN) == 0) canWaitForInput_ = false;
    return true;
  }
  return ::poll(nullptr, 0, wholeMilliseconds(std::min(limit, Clock::Duration(step)))) >= 0;
}

void TerminalKeyboard::discardTypeAhead() {
  // Only a terminal has a type-ahead of its own; the bytes of a pipe or a
  // file belong to whoever reads them next.
  if (terminal_) ::tcflush(fd_, TCIFLUSH);
  watchMark_ = 0;
}

void TerminalKeyboard::readKey() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, &byte, 1);
    if (got == 1) break;
    if (got < 0 && errno == EINTR) continue;
    return;  // the input ended or the terminal is gone: no key will come
  }
  // A function or arrow key sends ESC and a few more bytes at once; they
  // are taken with it, so none of them reaches the shell as stray text.
  if (byte != escape) return;
  std::array<char, 64> rest{};
  pollfd input{fd_, POLLIN, 0};
  while (::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0) {
    if (::read(fd_, rest.data(), rest.size()) <= 0) break;
  }
}

void TerminalKeyboard::restore() {
  if (mode_) mode_->restore();
}

std::optional<int> TerminalKeyboard::queued() const {
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0) return std::nullopt;
  return count;
}

}  // namespace tagsmith
