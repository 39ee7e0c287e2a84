// What TerminalDisplay itself writes around the painter's output: the
// cursor hidden at start, the system text in the terminal's own colours,
// the give-back at the end.  The terminal is a pipe here, read back whole.
#include "runtime/terminal/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "runtime/terminal/end_signals.h"

namespace tagsmith {
namespace {

struct TerminalDisplayTest : ::testing::Test {
  int ends[2] = {-1, -1};
  void SetUp() override {
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  std::string written() {
    std::string all;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
  }
};

TEST_F(TerminalDisplayTest, TheSystemTextGoesOutAtTheCursorAndTheCursorStaysAfterIt) {
  ConsoleState state(ConsoleOutput::screen);
  TerminalDisplay display(ends[1], GlyphSet::utf8);
  EXPECT_EQ(written(), "\x1b[?25l");
  state.moveCursor(10, 1);
  state.print("last line", false);
  display.show(state, state.takeChanges());
  display.flush();
  EXPECT_EQ(written(), "\x1b[10;1H\x1b[0;37;40mlast line");

  display.writeSystemText("\r\nFile not found in line 0\r\n");
  display.flush();
  EXPECT_EQ(written(), "\x1b[0m\r\nFile not found in line 0\r\n");
  display.restore();
  display.restore();
  EXPECT_EQ(written(), EndSignals::displayReset) << "once, and no cursor move back";
}

// Output waits for flush, and what is still kept at the give-back goes out
// before it.
TEST_F(TerminalDisplayTest, OutputIsKeptUntilFlushOrTheGiveBack) {
  ConsoleState state(ConsoleOutput::screen);
  TerminalDisplay display(ends[1], GlyphSet::ascii);
  written();
  state.moveCursor(2, 1);
  for (const char* dot : {".", ".", "."}) {
    state.print(dot, false);
    display.show(state, state.takeChanges());
  }
  EXPECT_EQ(written(), "");
  display.flush();
  EXPECT_EQ(written(), "\x1b[2;1H\x1b[0;37;40m...");
  display.flush();
  EXPECT_EQ(written(), "");
  state.print("!", false);
  display.show(state, state.takeChanges());
  display.writeSystemText("report");
  display.restore();
  EXPECT_EQ(written(), "!\x1b[0mreport" + std::string(EndSignals::displayReset));
}

TEST_F(TerminalDisplayTest, NothingChangedWritesNothing) {
  ConsoleState state(ConsoleOutput::screen);
  TerminalDisplay display(ends[1], GlyphSet::ascii);
  state.clearScreen();
  display.show(state, state.takeChanges());
  written();
  state.setForeground(ColourNumber{14});
  display.show(state, state.takeChanges());
  display.show(state, ScreenChanges{});
  EXPECT_EQ(written(), "");
}

}  // namespace
}  // namespace tagsmith
