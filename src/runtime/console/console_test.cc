// The Console over its seams: what reaches the display after each
// operation, the pauses measured on a fake clock, and the key wait.
#include "runtime/console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "runtime/console/pause_ticks.h"
#include "runtime/console/unattended_keyboard.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"
#include "testing/noted_keyboard.h"
#include "testing/screen_rows.h"
#include "testing/test_display.h"

namespace tagsmith {
namespace {

using std::chrono::seconds;

// The clock is declared first because the keyboard and the console are built from it, and members
// are initialised in the order they are declared.
struct ConsoleTest : ::testing::Test {
  FakeClock clock;
  FakeKeyboard keyboard{clock};
  TestDisplay display;
  Console console{display, keyboard, clock};

  // Time is read from the fake clock before and after, so pauses can be compared for exact
  // equality and a pause of days costs no real time.
  Clock::Duration timePause(std::int32_t count) {
    const Clock::Duration start = clock.now();
    console.pauseSeconds(count);
    return clock.now() - start;
  }
};

TEST_F(ConsoleTest, EveryOperationIsOnTheDisplayWhenItReturns) {
  console.clearScreen();
  console.setForeground(ColourNumber{9});
  console.printLine("banner");
  EXPECT_EQ(rowOf(display.screen(), 1).substr(0, 7), "banner ");
  EXPECT_EQ(display.screen().cell(1, 1).foreground.number(), 9);
  console.setTextWindow(9, 24);
  EXPECT_EQ(display.screen().cursorRow(), 9);
  console.moveCursor(12, 24);
  EXPECT_EQ(display.screen().cursorColumn(), 24);
  console.printText(".");
  EXPECT_EQ(display.screen().cell(12, 24).byte, '.');
  console.resetTextWindow();
  EXPECT_EQ(display.screen().windowBottom(), 25);
  console.beep();
  console.printText(Text::fromBytes("\a"));
  EXPECT_EQ(display.written(), "\a\a");
}

TEST_F(ConsoleTest, SystemTextAndRestoreGoThroughUnchanged) {
  console.printText("x");
  console.writeSystemText("\r\nOut of memory\r\n");
  EXPECT_EQ(display.written(), "\r\nOut of memory\r\n");
  // The system text goes past the screen model: its line ends scroll nothing and the "x" keeps its
  // cell.
  EXPECT_EQ(display.screen().cell(1, 1).byte, 'x');
  console.restore();
  EXPECT_EQ(display.restores(), 1);
  EXPECT_EQ(keyboard.restores(), 1);
}

TEST(PauseTicksTest, SecondsBecomeTicksOfTheOldTimer) {
  // The n/5 part rounds to nearest: 2 s gives 36 + 0, 3 s gives 54 + 1 = 55, and 8 s gives 144 + 2
  // = 146. The last entry is the longest pause that still has a limit.
  const std::vector<std::pair<std::int32_t, std::int64_t>> cases = {
      {1, 18}, {2, 36}, {3, 55}, {5, 91}, {8, 146}, {10, 182}, {131071, 2385492}};
  for (const auto& [count, ticks] : cases) EXPECT_EQ(pauseTicks(count), ticks) << count;
  for (const std::int32_t count : {0, -1, 131072, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(pauseTicks(count), std::nullopt) << count;
  }
  // 91 ticks come to exactly five seconds; rounding up to a whole nanosecond must not add one to
  // an exact result.
  EXPECT_EQ(tickDuration(91), seconds(5));
  EXPECT_EQ(tickDuration(182), seconds(10));
}

TEST_F(ConsoleTest, AnUnbrokenPauseLastsItsTicks) {
  const std::vector<std::pair<std::int32_t, std::int64_t>> cases = {
      {5, 91}, {8, 146}, {10, 182}, {1, 18}};
  for (const auto& [count, ticks] : cases) {
    const Clock::Duration lasted = timePause(count);
    // The pause must end on its last tick, neither a tick early nor by the plain count of seconds.
    // For 8 s that is 146 ticks, about 8.022 s, still within one tick of the 8 s asked for.
    EXPECT_EQ(lasted, tickDuration(ticks)) << count;
    EXPECT_GT(lasted, tickDuration(ticks - 1)) << count;
    EXPECT_LE(std::chrono::abs(lasted - seconds(count)), tickDuration(1)) << count;
  }
}

TEST_F(ConsoleTest, AKeyEndsAPauseAtOnceAndStaysWaiting) {
  keyboard.pressAt(seconds(2));
  EXPECT_EQ(timePause(5), seconds(2));
  EXPECT_EQ(keyboard.waiting(), 1);
  EXPECT_EQ(keyboard.keysRead(), 0);
}

// The pause starts its watch after these keys came in, so they count as old and it runs its full
// 91 ticks.
TEST_F(ConsoleTest, KeysWaitingBeforeThePauseDoNotEndIt) {
  keyboard.typeAhead(3);
  EXPECT_EQ(timePause(5), seconds(5));
  EXPECT_EQ(keyboard.waiting(), 3);
}

TEST_F(ConsoleTest, AKeyInOnePauseDoesNotShortenTheNext) {
  keyboard.pressAt(seconds(2));
  EXPECT_EQ(timePause(5), seconds(2));
  // The key from the first pause is still unread here, yet the new pause starts its own watch and
  // lasts all 146 ticks.
  EXPECT_EQ(timePause(8), tickDuration(146));
  EXPECT_EQ(keyboard.waiting(), 1);
}

TEST_F(ConsoleTest, WithoutATimeLimitOnlyAKeyEndsThePause) {
  for (const std::int32_t count : {0, -1, 131072, std::numeric_limits<std::int32_t>::min()}) {
    // 200000 s is longer than the longest timed pause, so a limit wrongly given to one of these
    // counts would end the pause before the key. The time is added to now because the clock runs
    // on from one count to the next.
    const Clock::Duration key = clock.now() + seconds(200000);
    keyboard.pressAt(key);
    EXPECT_EQ(timePause(count), seconds(200000)) << count;
  }
  // One key per count, none of them read.
  EXPECT_EQ(keyboard.waiting(), 4);
}

TEST_F(ConsoleTest, APauseChangesNothingOnTheScreen) {
  console.printText("kept");
  const std::string before = rowOf(display.screen(), 1);
  keyboard.pressAt(seconds(1));
  console.pauseSeconds(5);
  EXPECT_EQ(rowOf(display.screen(), 1), before);
  EXPECT_TRUE(display.written().empty());
}

TEST_F(ConsoleTest, TheKeyWaitNeedsAFreshKey) {
  keyboard.typeAhead(2);
  keyboard.pressAt(seconds(30));
  // This one is an ASSERT because the counts below mean nothing if no key wait can take place.
  ASSERT_TRUE(console.keyWaitPossible());
  console.waitForFreshKey();
  // The two keys typed earlier are dropped unread; the key at 30 s is the one that ends the wait
  // and is taken.
  EXPECT_EQ(keyboard.discarded(), 2);
  EXPECT_EQ(keyboard.keysRead(), 1);
  EXPECT_EQ(clock.now(), seconds(30));
  EXPECT_EQ(keyboard.waiting(), 0);
}

TEST(ConsoleKeyWaitTest, NoKeyWaitUnlessBothEndsAreTheTerminal) {
  struct Ends {
    ConsoleOutput output;
    bool keyboardIsTerminal;
    bool possible;
  };
  for (const Ends ends :
       {Ends{ConsoleOutput::screen, true, true}, Ends{ConsoleOutput::screen, false, false},
        Ends{ConsoleOutput::redirected, true, false}}) {
    FakeClock clock;
    FakeKeyboard keyboard(clock, ends.keyboardIsTerminal);
    keyboard.typeAhead(1);
    keyboard.pressAt(seconds(5));
    TestDisplay display(ends.output);
    Console console(display, keyboard, clock);
    EXPECT_EQ(console.keyWaitPossible(), ends.possible);
    // Called even where no wait is possible: it must then return without reading a key or dropping
    // the type-ahead.
    console.waitForFreshKey();
    EXPECT_EQ(keyboard.keysRead(), ends.possible ? 1 : 0);
    EXPECT_EQ(keyboard.discarded(), ends.possible ? 1 : 0);
  }
}

// Output is gathered: a burst of operations reaches the display's output
// in one flush, the first operation once the gathering time has passed
// sends it, and nothing stays kept while the console waits or after the
// system's text.
TEST(ConsoleGatheringTest, OutputGoesOutInBurstsAndBeforeEveryWait) {
  FakeClock clock;
  FakeKeyboard keys(clock);
  NotedKeyboard keyboard(keys);
  TestDisplay display;
  Console console(display, keyboard, clock);
  for (int dot = 0; dot < 100; ++dot) console.printText(".");
  EXPECT_EQ(display.flushes(), 0);
  // One millisecond short of the gathering time nothing is sent; the next step reaches it exactly,
  // and that is enough for the next operation to flush.
  clock.advance(Console::gathering - std::chrono::milliseconds(1));
  console.printText(".");
  EXPECT_EQ(display.flushes(), 0);
  clock.advance(std::chrono::milliseconds(1));
  console.printText(".");
  EXPECT_EQ(display.flushes(), 1);
  // The flush starts a new gathering time, so this dot is kept back until the pause below sends it
  // as the second flush.
  console.printText(".");
  EXPECT_EQ(display.flushes(), 1);

  int flushesAtWait = -1;
  // The hook notes the flush count at the moment the pause turns to the keyboard; a count taken
  // after pauseSeconds returned could not show which came first.
  keyboard.atPause = [&] { flushesAtWait = display.flushes(); };
  console.pauseSeconds(1);
  EXPECT_EQ(flushesAtWait, 2) << "flushed before the pause watched for a key";
  console.printText(".");
  const int beforeKeyWait = display.flushes();
  keyboard.atKeyWait = [&] { flushesAtWait = display.flushes(); };
  // Without a key to come, the wait below would have nothing to end it.
  keys.pressAt(clock.now() + seconds(1));
  console.waitForFreshKey();
  EXPECT_EQ(flushesAtWait, beforeKeyWait + 1) << "flushed before the key wait";
  const int before = display.flushes();
  console.writeSystemText("report");
  EXPECT_EQ(display.flushes(), before + 1);
}

// A run nobody watches: no pause takes time, even one only a key could end,
// there is no key wait, and the keyboard underneath is still given back.
TEST(ConsoleUnattendedTest, PausesEndAtOnceAndNothingWaitsForAKey) {
  FakeClock clock;
  FakeKeyboard terminal(clock);
  terminal.typeAhead(1);
  UnattendedKeyboard keyboard(terminal);
  TestDisplay display;
  Console console(display, keyboard, clock);
  // The count 0 has no time limit, so it ends only because the unattended keyboard reports a new
  // key at once.
  for (const std::int32_t count : {5, 8, 10, 0}) console.pauseSeconds(count);
  EXPECT_EQ(clock.now(), Clock::Duration::zero());
  EXPECT_FALSE(console.keyWaitPossible());
  console.waitForFreshKey();
  EXPECT_EQ(terminal.keysRead(), 0);
  EXPECT_EQ(terminal.discarded(), 0);
  EXPECT_EQ(terminal.waiting(), 1) << "the sysop's type-ahead stays for the shell";
  console.restore();
  EXPECT_EQ(terminal.restores(), 1);
}

}  // namespace
}  // namespace tagsmith
