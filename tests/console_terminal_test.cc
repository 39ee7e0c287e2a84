// The console on a real terminal emulator: the probe draws through the
// real terminal code inside tmux, and what tmux shows is compared with the
// model cell by cell, glyph and colours.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console_scenario.h"
#include "runtime/console/console.h"
#include "runtime/terminal/cp437.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"
#include "testing/test_display.h"
#include "tmux_session.h"

namespace tagsmith {
namespace {

namespace fs = std::filesystem;

// A folder for the files the probe announces itself with.
struct ProbeDir {
  fs::path path;
  ProbeDir() {
    std::string name = (fs::temp_directory_path() / "tagsmith-probe-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path = name;
  }
  ~ProbeDir() { fs::remove_all(path); }
  bool has(const char* file) const { return fs::exists(path / file); }
  // A file that does not exist yet reads as an empty string, so callers can poll for its contents.
  std::string read(const char* file) const {
    std::ifstream in(path / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The UTF-8 locale matches expectedCell, which asks for the UTF-8 form of each glyph.
std::string probe(const char* mode, const ProbeDir& dir) {
  return std::string("env LC_ALL=C.UTF-8 ") + CONSOLE_PROBE + " " + mode + " " + dir.path.string();
}

// Runs the same drawScenario as the probe, but in this process and on a TestDisplay. The state is
// returned by value because the display ends with the function.
ConsoleState scenarioModel() {
  TestDisplay display;
  FakeClock clock;
  FakeKeyboard keyboard(clock);
  Console console(display, keyboard, clock);
  drawScenario(console);
  return display.screen();
}

PaneCell expectedCell(const Cell& cell) {
  if (cell.asFound) return PaneCell{};
  static constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  PaneCell shown;
  shown.glyph = std::string(cp437Glyph(cell.byte, GlyphSet::utf8));
  const int foreground = cell.foreground.number();
  shown.foreground = ansiOrder[foreground & 7] + (foreground > 7 ? 8 : 0);
  shown.background = ansiOrder[cell.background.number() & 7];
  shown.blink = cell.blink;
  return shown;
}

std::string describe(const PaneCell& cell) {
  std::ostringstream out;
  out << "'" << cell.glyph << "' fg " << cell.foreground << " bg " << cell.background
      << (cell.blink ? " blink" : "");
  return out.str();
}

// The first few cells where the pane differs from the model; empty when it
// shows the model's top-left columns x rows exactly.
std::string differences(const PaneGrid& pane, const ConsoleState& model, int columns, int rows,
                        int skipRow = 0) {
  std::ostringstream out;
  int found = 0;
  for (int row = 1; row <= rows; ++row) {
    // Rows count from 1, so the default skipRow of 0 leaves out nothing.
    if (row == skipRow) continue;
    for (int column = 1; column <= columns; ++column) {
      const PaneCell want = expectedCell(model.cell(row, column));
      const PaneCell& got =
          pane[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      // The counter moves only for cells that differ, since the equality test comes first; after
      // eight reported cells the rest are passed over, which keeps a failure message short.
      if (got == want || found++ >= 8) continue;
      out << "row " << row << " column " << column << ": shown " << describe(got) << ", model "
          << describe(want) << "\n";
    }
  }
  return out.str();
}

struct TerminalTest : ::testing::Test {
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running.
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
  ProbeDir dir;
  // Built anew for each test, as the fixture is, and before SetUp runs.
  const ConsoleState model = scenarioModel();

  bool showsModel(TmuxSession& tmux, int columns, int rows) {
    return differences(tmux.capture(columns, rows), model, columns, rows).empty();
  }
};

TEST_F(TerminalTest, TheTerminalShowsTheModelCellForCell) {
  // The word printed after the probe ends marks where the shell's output goes on; the long sleep
  // then keeps the pane open for the captures.
  TmuxSession tmux(80, 25, probe("draw", dir) + "; printf after; exec sleep 600");
  ASSERT_TRUE(waitFor([&] { return dir.has("ready"); })) << tmux.text();
  // The ready file says that the probe has finished its drawing calls, not that tmux has processed
  // all the bytes. The result of this wait is not checked, because the comparison below fails with
  // the list of differing cells.
  waitFor([&] { return showsModel(tmux, 80, 25); });
  EXPECT_EQ(differences(tmux.capture(80, 25), model, 80, 25), "");
  EXPECT_EQ(tmux.query("#{cursor_flag}"), "0") << "hidden for the run";

  tmux.sendKeys("q");
  ASSERT_TRUE(waitFor([&] { return tmux.text().find("after") != std::string::npos; }));
  EXPECT_EQ(tmux.query("#{cursor_flag}"), "1");
  // The shell goes on at the model's cursor in its own colours, and every
  // cell the program drew keeps its colours.
  const PaneGrid end = tmux.capture(80, 25);
  // The shell's word lands on the model's cursor row, so that row is checked by hand here and left
  // out of the final comparison.
  const int row = model.cursorRow();
  ASSERT_EQ(model.cursorColumn(), 1);
  std::string written;
  for (int column = 0; column < 5; ++column) {
    const PaneCell& cell = end[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)];
    written += cell.glyph;
    EXPECT_EQ(cell.foreground, -1);
    EXPECT_EQ(cell.background, -1);
  }
  EXPECT_EQ(written, "after");
  EXPECT_EQ(differences(end, model, 80, 25, row), "");
}

TEST_F(TerminalTest, OnATwentyFourRowTerminalOnlyTheBottomLineIsMissing) {
  TmuxSession tmux(80, 24, probe("draw", dir));
  ASSERT_TRUE(waitFor([&] { return dir.has("ready"); })) << tmux.text();
  // Comparing from row 1 also shows that the missing 25th row did not scroll the picture: a shift
  // by one line would make the rows above differ.
  waitFor([&] { return showsModel(tmux, 80, 24); });
  EXPECT_EQ(differences(tmux.capture(80, 24), model, 80, 24), "");
  tmux.sendKeys("q");
}

TEST_F(TerminalTest, ASmallerTerminalShowsTheCornerAndAResizeDrawsTheRest) {
  TmuxSession tmux(60, 20, probe("draw", dir));
  ASSERT_TRUE(waitFor([&] { return dir.has("ready"); })) << tmux.text();
  waitFor([&] { return showsModel(tmux, 60, 20); });
  EXPECT_EQ(differences(tmux.capture(60, 20), model, 60, 20), "");
  tmux.resize(80, 25);
  // The pane must have its new size before an 80 by 25 grid is captured from it.
  ASSERT_TRUE(waitFor([&] { return tmux.query("#{pane_width}x#{pane_height}") == "80x25"; }));
  waitFor([&] { return showsModel(tmux, 80, 25); });
  EXPECT_EQ(differences(tmux.capture(80, 25), model, 80, 25), "");
  tmux.sendKeys("q");
}

// The probe counts the waiting bytes without reading them, and dd, started in the same terminal
// once the probe has ended, takes exactly two. Both keys can reach its file only if the console
// left them unread.
TEST_F(TerminalTest, AKeyEndsAPauseEarlyAndIsStillThereForTheShell) {
  const std::string shellGot = (dir.path / "shell").string();
  TmuxSession tmux(
      80, 25,
      probe("pause", dir) + "; dd bs=1 count=2 of=" + shellGot + " 2>/dev/null; exec sleep 600");
  ASSERT_TRUE(waitFor([&] { return dir.has("started"); })) << tmux.text();
  // A key typed before the pause begins must not end it.
  tmux.sendKeys("a");
  ASSERT_TRUE(waitFor([&] { return dir.has("ready"); }));
  // The pause is 60 seconds long, so a result within this second would mean that the first key had
  // cut it short.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(dir.has("result")) << "the key waiting before the pause ended it";

  tmux.sendKeys("b");
  ASSERT_TRUE(waitFor([&] { return dir.has("result"); })) << "the key did not end the pause";
  std::istringstream result(dir.read("result"));
  long lastedMs = 0;
  int waiting = 0;
  result >> lastedMs >> waiting;
  EXPECT_LT(lastedMs, 60000);
  EXPECT_EQ(waiting, 2) << "both keys are still in the type-ahead";
  // dd copies one byte at a time, so the file can exist while it holds only the first key.
  ASSERT_TRUE(waitFor([&] { return dir.read("shell").size() == 2; }));
  EXPECT_EQ(dir.read("shell"), "ab");
}

}  // namespace
}  // namespace tagsmith
