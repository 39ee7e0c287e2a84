// A signal from outside gives the terminal back and then ends the program
// as that signal would.  Each case runs in a child on a pseudo-terminal.
#include "runtime/terminal/end_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "runtime/terminal/terminal_display.h"
#include "runtime/terminal/terminal_keyboard.h"

namespace tagsmith {
namespace {

struct Ending {
  int ignoredAtStart;  // 0 for none
  int sent;
  int endedBy;
};

std::string drain(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string all;
  char buffer[512];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<std::size_t>(got));
  return all;
}

TEST(EndSignalsTest, TheTerminalIsGivenBackBeforeTheSignalEndsTheProgram) {
  const std::vector<Ending> cases = {
      {0, SIGTERM, SIGTERM}, {0, SIGHUP, SIGHUP}, {0, SIGINT, SIGINT}, {SIGHUP, SIGHUP, SIGTERM}};
  for (const Ending& ending : cases) {
    SCOPED_TRACE(ending.sent);
    int master = -1;
    int slave = -1;
    winsize size{25, 80, 0, 0};
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    termios before{};
    ::tcgetattr(slave, &before);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (ending.ignoredAtStart != 0) ::signal(ending.ignoredAtStart, SIG_IGN);
      EndSignals signals;
      TerminalDisplay display(slave, GlyphSet::utf8);
      TerminalKeyboard keyboard(slave);
      if (::write(ready[1], "r", 1) != 1) ::_exit(2);
      for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, ending.sent);
    if (ending.ignoredAtStart != 0) ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), ending.endedBy);

    termios after{};
    ::tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    const std::string shown = drain(master);
    EXPECT_EQ(shown, std::string("\x1b[?25l") + EndSignals::displayReset);
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(master);
    ::close(slave);
  }
}

}  // namespace
}  // namespace tagsmith
