// A signal from outside gives the terminal back and then ends or stops the
// program as that signal would; a continued program takes the terminal
// again; a closed output and the file-size limit stop nothing.  Each case
// runs in a child, on a pseudo-terminal where it needs one.
#include "runtime/terminal/end_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

TEST(EndSignalsTest, AStopGivesTheTerminalBackAndTheContinuedProgramTakesItAgainAndRedraws) {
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
    // Linux discards a stop sent to an orphaned process group, and the test
    // runner may leave ours one (its parents all in another session); a
    // group of its own has the test's process as a parent in the session.
    if (::setpgid(0, 0) != 0) ::_exit(2);
    EndSignals signals;
    TerminalDisplay display(slave, GlyphSet::utf8);
    TerminalKeyboard keyboard(slave);
    ConsoleState state(ConsoleOutput::screen);
    state.print("Still here", true);
    display.show(state, ScreenChanges{});
    display.flush();
    // SIGCONT stays blocked outside the wait, so a stop that comes before
    // the wait has begun still ends it once the child is continued.
    sigset_t continueSignal;
    sigemptyset(&continueSignal);
    sigaddset(&continueSignal, SIGCONT);
    sigset_t during;
    ::sigprocmask(SIG_BLOCK, &continueSignal, &during);
    sigdelset(&during, SIGCONT);
    if (::write(ready[1], "r", 1) != 1) ::_exit(2);
    for (;;) {
      ::sigsuspend(&during);
      display.show(state, ScreenChanges{});
      display.flush();
      if (::write(ready[1], "s", 1) != 1) ::_exit(2);
    }
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  drain(master);

  ::kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  termios stopped{};
  ::tcgetattr(slave, &stopped);
  EXPECT_EQ(stopped.c_lflag, before.c_lflag);
  EXPECT_EQ(stopped.c_iflag, before.c_iflag);
  EXPECT_EQ(drain(master), EndSignals::displayReset);

  ::kill(child, SIGCONT);
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  termios again{};
  ::tcgetattr(slave, &again);
  EXPECT_EQ(again.c_lflag & (ICANON | ECHO), 0U);
  // Nothing changed in the model, yet all of it is drawn again.
  const std::string redrawn = drain(master);
  EXPECT_EQ(redrawn.rfind(EndSignals::hideCursor, 0), 0U) << redrawn;
  EXPECT_NE(redrawn.find("Still here"), std::string::npos) << redrawn;

  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ::close(master);
  ::close(slave);
}

// The child reports through its exit status: 0 when both writes failed
// with their errors and it lived on.
TEST(EndSignalsTest, AClosedOutputAndTheFileSizeLimitAreWriteErrorsNotAnEnd) {
  char path[] = "/tmp/end_signals_XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EndSignals signals;
    int closed[2];
    if (::pipe(closed) != 0) ::_exit(2);
    ::close(closed[0]);
    if (::write(closed[1], "x", 1) != -1 || errno != EPIPE) ::_exit(3);
    const rlimit limit{4, 4};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    if (::write(file, "12345678", 8) != 4) ::_exit(4);
    if (::write(file, "5678", 4) != -1 || errno != EFBIG) ::_exit(5);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(file);
  ::unlink(path);
}

}  // namespace
}  // namespace tagsmith
