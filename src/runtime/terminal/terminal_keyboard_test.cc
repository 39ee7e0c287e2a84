// The real keyboard on the inputs standard input can be: a pipe, a file,
// /dev/null and a terminal (a pseudo-terminal made for the test).
#include "runtime/terminal/terminal_keyboard.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "testing/pty.h"

namespace tagsmith {
namespace {

using std::chrono::milliseconds;

// Waits that should see no key last this long. Waits that should see one get
// Clock::Duration::max() instead, so a slow host cannot make them time out.
constexpr Clock::Duration briefly = milliseconds(30);

// Owns one descriptor until scope end. Copying is deleted because two owners would close the same
// number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int value) : fd(value) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  // Closes ahead of the destructor; the -1 keeps the destructor from closing a number that may by
  // then have been handed out again.
  void close() {
    ::close(fd);
    fd = -1;
  }
};

// ASSERT_EQ returns from this helper alone: after a failed or short write the test is marked
// failed, but its body goes on.
void put(int fd, std::string_view bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int waitingBytes(int fd) {
  // Stays -1 if the ioctl fails, so a failure cannot pass for an empty queue.
  int count = -1;
  ::ioctl(fd, FIONREAD, &count);
  return count;
}

TEST(TerminalKeyboardTest, OnAPipeOnlyBytesArrivingAfterTheWatchBeganCount) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Fd reader(ends[0]);
  Fd writer(ends[1]);
  put(writer.fd, "ab");
  TerminalKeyboard keyboard(reader.fd);
  EXPECT_FALSE(keyboard.isTerminal());
  keyboard.startWatch();
  EXPECT_FALSE(keyboard.newKeyWithin(briefly)) << "bytes already there";
  put(writer.fd, "c");
  EXPECT_TRUE(keyboard.newKeyWithin(Clock::Duration::max()));
  EXPECT_EQ(waitingBytes(reader.fd), 3) << "nothing was read";

  // The new watch starts from the three bytes now waiting, so "c" no longer counts as a key.
  keyboard.startWatch();
  writer.close();
  EXPECT_FALSE(keyboard.newKeyWithin(briefly)) << "the end of the input is no key";
  EXPECT_FALSE(keyboard.newKeyWithin(briefly));
}

TEST(TerminalKeyboardTest, OnAFileABytePutAfterTheWatchBeganCounts) {
  char name[] = "/tmp/tagsmith-keys-XXXXXX";
  Fd writer(::mkstemp(name));
  ASSERT_GE(writer.fd, 0);
  put(writer.fd, "old");
  // A second open gives the reader its own offset, still 0 after the writer has moved on; a
  // duplicated descriptor would share the writer's.
  Fd reader(::open(name, O_RDONLY));
  ::unlink(name);
  TerminalKeyboard keyboard(reader.fd);
  keyboard.startWatch();
  EXPECT_FALSE(keyboard.newKeyWithin(briefly));
  put(writer.fd, "k");
  EXPECT_TRUE(keyboard.newKeyWithin(Clock::Duration::max()));
}

TEST(TerminalKeyboardTest, AnInputThatCannotTellLetsTheWaitRunOut) {
  Fd null(::open("/dev/null", O_RDONLY));
  TerminalKeyboard keyboard(null.fd);
  keyboard.startWatch();
  EXPECT_FALSE(keyboard.newKeyWithin(briefly));
  TerminalKeyboard closed(-1);
  closed.startWatch();
  EXPECT_FALSE(closed.newKeyWithin(briefly));
}

struct PtyTest : ::testing::Test {
  const Pty pty;
  const int master = pty.master();
  const int slave = pty.slave();
  termios mode() const { return pty.mode(); }
};

TEST_F(PtyTest, ATerminalIsRawForTheRunAndGivenBackWithItsTypeAhead) {
  const termios before = mode();
  // If the terminal did not start in line mode, the raw checks below would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    TerminalKeyboard keyboard(slave);
    EXPECT_TRUE(keyboard.isTerminal());
    const termios raw = mode();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & IXON, 0u);

    keyboard.startWatch();
    EXPECT_FALSE(keyboard.newKeyWithin(briefly));
    // Control-C and Control-Z are keys like any other here.
    put(master, "\x03\x1a");
    EXPECT_TRUE(keyboard.newKeyWithin(Clock::Duration::max()));
    keyboard.restore();
    // A second restore must change nothing, and neither may the destructor at the end of this
    // block.
    keyboard.restore();
    EXPECT_EQ(mode().c_lflag, before.c_lflag);
  }
  EXPECT_EQ(mode().c_lflag, before.c_lflag);
  char typed[4] = {};
  // Line mode is back, where a read waits for a complete line, so a newline is typed first.
  put(master, "\n");
  EXPECT_GE(::read(slave, typed, sizeof typed), 2) << "the keys survive for the shell";
  EXPECT_EQ(std::string(typed, 2), "\x03\x1a");
}

TEST_F(PtyTest, TheKeyWaitTakesOneKeyAfterThrowingTheTypeAheadAway) {
  TerminalKeyboard keyboard(slave);
  // Bytes may cross the pseudo-terminal with a delay; the loop waits for all eight, since a late
  // one would survive the discard.
  put(master, "old keys");
  while (waitingBytes(slave) < 8) keyboard.startWatch();
  keyboard.discardTypeAhead();
  EXPECT_EQ(waitingBytes(slave), 0);
  put(master, "\x1b[A");
  keyboard.readKey();
  EXPECT_EQ(waitingBytes(slave), 0) << "an arrow key's sequence goes with it";
  // Two separate keys in one write: one is taken and the other must stay queued.
  put(master, "yz");
  keyboard.readKey();
  EXPECT_EQ(waitingBytes(slave), 1);
}

}  // namespace
}  // namespace tagsmith
