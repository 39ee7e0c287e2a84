// The byte stream a Console writes when standard output is redirected.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/base/run_error.h"
#include "runtime/console/console.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"
#include "testing/test_display.h"

namespace tagsmith {
namespace {

// One run on a new Console: act performs the operations, and bytes is the whole stream expected
// from them.
struct StreamCase {
  const char* name;
  std::function<void(Console&)> act;
  std::string bytes;
};

// Taking a string_view lets a case pass a NUL inside the text, provided it gives the length
// explicitly.
Text bytes(std::string_view raw) {
  return Text::fromBytes(raw);
}
Text run(int count, char c) {
  return Text::fromBytes(std::string(static_cast<std::size_t>(count), c));
}

TEST(ConsoleRedirectedTest, WritesTheStreamByteForByte) {
  const std::vector<StreamCase> cases = {
      {"a line ends in CR LF", [](Console& c) { c.printLine("abc"); }, "abc\r\n"},
      {"an empty line is CR LF", [](Console& c) { c.printLine(""); }, "\r\n"},
      {"NUL is left out", [](Console& c) { c.printText(bytes(std::string_view("a\0b", 3))); },
       "ab"},
      {"LF and CR in a text become CR LF", [](Console& c) { c.printText(bytes("a\nb\rc\r\n")); },
       "a\r\nb\r\nc\r\n\r\n"},
      {"other bytes pass unchanged",
       [](Console& c) { c.printText(bytes("\x1b[2J\a\x08\x7f\xff\x1c\x1f")); },
       "\x1b[2J\a\x08\x7f\xff\x1c\x1f"},
      {"46 bytes at output column 41 start a new line",
       [](Console& c) {
         c.printText(run(40, 'x'));
         c.printText(run(46, 'y'));
       },
       std::string(40, 'x') + "\r\n" + std::string(46, 'y')},
      {"46 bytes at output column 31 stay on the line",
       [](Console& c) {
         c.printText(run(30, 'x'));
         c.printText(run(46, 'y'));
       },
       std::string(30, 'x') + std::string(46, 'y')},
      {"a tab takes the output column to the next stop: 64 bytes fit after it",
       [](Console& c) {
         c.printText(bytes("1234567\t"));
         c.printText(run(64, 'y'));
       },
       "1234567\t" + std::string(64, 'y')},
      {"and 65 start a new line",
       [](Console& c) {
         c.printText(bytes("1234567\t"));
         c.printText(run(65, 'y'));
       },
       "1234567\t\r\n" + std::string(65, 'y')},
      {"nothing wraps: a long text goes out whole", [](Console& c) { c.printText(run(100, 'z')); },
       std::string(100, 'z')},
      {"past column 80 every text but an empty one starts a new line",
       [](Console& c) {
         c.printText(run(100, 'z'));
         c.printText("");
         c.printText(".");
       },
       std::string(100, 'z') + "\r\n."},
      {"a tab from column 1 counts to column 9",
       [](Console& c) {
         c.printText(bytes("\t"));
         c.printText(run(72, 'a'));
         c.printText("b");
       },
       "\t" + std::string(72, 'a') + "\r\nb"},
      {"a tab from column 8 counts to column 17",
       [](Console& c) {
         c.printText(bytes("1234567\t"));
         c.printText(run(64, 'a'));
         c.printText("b");
       },
       "1234567\t" + std::string(64, 'a') + "\r\nb"},
      {"bytes 11 and 12 go back to column 1",
       [](Console& c) {
         c.printText(bytes("abc\x0b"));
         c.printText(run(80, 'k'));
         c.printText(bytes("\x0c"));
         c.printText(run(80, 'f'));
       },
       "abc\x0b" + std::string(80, 'k') + "\r\n\x0c" + std::string(80, 'f')},
      {"beep writes byte 7 each time",
       [](Console& c) {
         c.beep();
         c.beep();
       },
       "\a\a"},
      {"colour, cursor, clear and window write nothing",
       [](Console& c) {
         c.setForeground(ColourNumber{12});
         c.moveCursor(25, 10);
         c.clearScreen();
         c.setTextWindow(9, 24);
         c.resetTextWindow();
       },
       ""},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestDisplay display(ConsoleOutput::redirected);
    FakeClock clock;
    FakeKeyboard keyboard(clock);
    Console console(display, keyboard, clock);
    c.act(console);
    EXPECT_EQ(display.written(), c.bytes);
  }
}

TEST(ConsoleRedirectedTest, WindowOperationsDoNothingButStillCheckTheirArguments) {
  TestDisplay display(ConsoleOutput::redirected);
  FakeClock clock;
  FakeKeyboard keyboard(clock);
  Console console(display, keyboard, clock);
  console.setTextWindow(9, 24);
  EXPECT_EQ(console.state().windowTop(), 1);
  console.resetTextWindow();
  EXPECT_EQ(console.state().windowBottom(), 24);
  EXPECT_THROW(console.setTextWindow(0, 24), RunError);
  EXPECT_THROW(console.setForeground(ColourNumber{32}), RunError);
  console.printText(Text::fromBytes("1234567\t"));
  console.printLine("text");
  EXPECT_TRUE(console.state().cell(1, 1).asFound) << "printing must not reach the screen";
  EXPECT_FALSE(console.keyWaitPossible());
  console.writeSystemText("\r\nFile not found\r\n");
  EXPECT_EQ(display.written(), "1234567\ttext\r\n\r\nFile not found\r\n");
}

}  // namespace
}  // namespace tagsmith
