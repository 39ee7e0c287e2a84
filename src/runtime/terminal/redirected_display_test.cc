// The plain lines a redirected run writes: a file or pipe gets the bytes
// printed as they are, a terminal that cannot place its cursor the glyphs
// the screen would show, so no byte of a text can steer it.
#include "runtime/terminal/redirected_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace tagsmith {
namespace {

// What the display writes for `printed`, read back from a pipe.
std::string writtenFor(std::optional<GlyphSet> terminalGlyphs, const std::string& printed) {
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  {
    ConsoleState state(ConsoleOutput::redirected);
    RedirectedDisplay display(ends[1], terminalGlyphs);
    state.print(printed, true);
    state.beep();
    display.show(state, state.takeChanges());
  }
  ::close(ends[1]);
  std::string all;
  char buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
    all.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  return all;
}

TEST(RedirectedDisplayTest, AFileGetsTheBytesATerminalTheGlyphs) {
  const std::string name =
      "Uploader: Ann\x1b]0;x\x07\x1b[2J\x9b"
      "1m\tOK";
  EXPECT_EQ(writtenFor(std::nullopt, name), name + "\r\n\a");
  EXPECT_EQ(writtenFor(GlyphSet::utf8, name),
            "Uploader: Ann\u2190]0;x\a\u2190[2J\u00a2"
            "1m\tOK\r\n\a");
  const std::string plain = writtenFor(GlyphSet::ascii, name);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x9b'), std::string::npos) << plain;
  EXPECT_TRUE(plain.starts_with("Uploader: Ann")) << plain;
  EXPECT_TRUE(plain.ends_with("\tOK\r\n\a")) << plain;
}

}  // namespace
}  // namespace tagsmith
