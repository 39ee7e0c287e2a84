// A signal from outside gives the terminal back and then ends or stops the
// program as that signal would; a continued program takes the terminal
// again; a closed output and the file-size limit stop nothing.  Each case
// runs in a child, on a pseudo-terminal where it needs one.
#include "runtime/terminal/end_signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "runtime/terminal/terminal_display.h"
#include "runtime/terminal/terminal_keyboard.h"
#include "testing/pty.h"

namespace tagsmith {
namespace {

struct Ending {
  int ignoredAtStart;  // 0 for none
  int sent;
  int endedBy;
};

TEST(EndSignalsTest, TheTerminalIsGivenBackBeforeTheSignalEndsTheProgram) {
  const std::vector<Ending> cases = {
      {0, SIGTERM, SIGTERM}, {0, SIGHUP, SIGHUP}, {0, SIGINT, SIGINT}, {SIGHUP, SIGHUP, SIGTERM}};
  for (const Ending& ending : cases) {
    SCOPED_TRACE(ending.sent);
    const Pty pty;
    const termios before = pty.mode();
    const ForkedChild child([&](const ForkedChild& self) {
      if (ending.ignoredAtStart != 0) ::signal(ending.ignoredAtStart, SIG_IGN);
      EndSignals signals;
      TerminalDisplay display(pty.slave(), GlyphSet::utf8);
      TerminalKeyboard keyboard(pty.slave());
      self.ready();
      for (;;) ::pause();
    });
    ASSERT_TRUE(child.waitReady());
    ::kill(child.pid(), ending.sent);
    if (ending.ignoredAtStart != 0) ::kill(child.pid(), SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid(), &status, 0), child.pid());
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), ending.endedBy);

    const termios after = pty.mode();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(pty.drain(), std::string("\x1b[?25l") + EndSignals::displayReset);
  }
}

TEST(EndSignalsTest, AStopGivesTheTerminalBackAndTheContinuedProgramTakesItAgainAndRedraws) {
  const Pty pty;
  const termios before = pty.mode();
  const ForkedChild child([&](const ForkedChild& self) {
    // Linux discards a stop sent to an orphaned process group, and the test
    // runner may leave ours one (its parents all in another session); a
    // group of its own has the test's process as a parent in the session.
    if (::setpgid(0, 0) != 0) ::_exit(2);
    EndSignals signals;
    TerminalDisplay display(pty.slave(), GlyphSet::utf8);
    TerminalKeyboard keyboard(pty.slave());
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
    self.ready();
    for (;;) {
      ::sigsuspend(&during);
      display.show(state, ScreenChanges{});
      display.flush();
      self.ready();
    }
  });
  ASSERT_TRUE(child.waitReady());
  (void)pty.drain();

  ::kill(child.pid(), SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid(), &status, WUNTRACED), child.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  const termios stopped = pty.mode();
  EXPECT_EQ(stopped.c_lflag, before.c_lflag);
  EXPECT_EQ(stopped.c_iflag, before.c_iflag);
  EXPECT_EQ(pty.drain(), EndSignals::displayReset);

  ::kill(child.pid(), SIGCONT);
  ASSERT_TRUE(child.waitReady());
  EXPECT_EQ(pty.mode().c_lflag & (ICANON | ECHO), 0U);
  // Nothing changed in the model, yet all of it is drawn again.
  const std::string redrawn = pty.drain();
  EXPECT_EQ(redrawn.rfind(EndSignals::hideCursor, 0), 0U) << redrawn;
  EXPECT_NE(redrawn.find("Still here"), std::string::npos) << redrawn;

  ::kill(child.pid(), SIGKILL);
  ::waitpid(child.pid(), &status, 0);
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
