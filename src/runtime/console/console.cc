#include "runtime/console/console.h"

#include "runtime/console/pause_ticks.h"

namespace tagsmith {
namespace {

// The old run time counted a fixed loop before emptying the type-ahead, so
// that a key already on its way when the report came is thrown away too.
constexpr Clock::Duration keyWaitDelay = std::chrono::milliseconds(100);

}  // namespace

Console::Console(Display& display, Keyboard& keyboard, Clock& clock)
    : display_(display),
      keyboard_(keyboard),
      clock_(clock),
      state_(display.isScreen() ? ConsoleOutput::screen : ConsoleOutput::redirected),
      keyWaitPossible_(display.isTerminal() && keyboard.isTerminal()),
      lastFlush_(clock.now()) {}

void Console::setForeground(ColourNumber colour) {
  state_.setForeground(colour);
  show();
}

void Console::printText(const Text& text) {
  state_.print(text.bytes(), false);
  show();
}

void Console::printLine(const Text& text) {
  state_.print(text.bytes(), true);
  show();
}

void Console::moveCursor(int row, int column) {
  state_.moveCursor(row, column);
  show();
}

void Console::clearScreen() {
  state_.clearScreen();
  show();
}

void Console::setTextWindow(int top, int bottom) {
  state_.setTextWindow(top, bottom);
  show();
}

void Console::resetTextWindow() {
  state_.resetTextWindow();
  show();
}

void Console::beep() {
  state_.beep();
  show();
}

void Console::pauseSeconds(std::int32_t count) {
  const std::optional<std::int64_t> ticks = pauseTicks(count);
  flush();
  keyboard_.startWatch();
  const Clock::Duration start = clock_.now();
  for (;;) {
    // Without a tick count there is no deadline, and only a key ends the pause.
    Clock::Duration limit = Clock::Duration::max();
    if (ticks) {
      // The time left is worked out from the fixed start on every round, so a wait that returns
      // early does not lengthen the pause.
      limit = tickDuration(*ticks) - (clock_.now() - start);
      if (limit <= Clock::Duration::zero()) return;
    }
    if (keyboard_.newKeyWithin(limit)) return;
    // Nothing changed, but a terminal resized during the pause redraws now.
    display_.show(state_, ScreenChanges{});
    flush();
  }
}

const ConsoleState& Console::state() const {
  return state_;
}

void Console::writeSystemText(std::string_view bytes) {
  display_.writeSystemText(bytes);
  flush();
}

bool Console::keyWaitPossible() const {
  return keyWaitPossible_;
}

void Console::waitForFreshKey() {
  if (!keyWaitPossible_) return;
  flush();
  clock_.sleepFor(keyWaitDelay);
  keyboard_.discardTypeAhead();
  keyboard_.readKey();
}

void Console::restore() {
  display_.restore();
  keyboard_.restore();
}

void Console::flush() {
  display_.flush();
  lastFlush_ = clock_.now();
}

void Console::show() {
  // takeChanges() empties the record as it hands it over, so each change reaches the display once.
  display_.show(state_, state_.takeChanges());
  if (clock_.now() - lastFlush_ >= gathering) flush();
}

}  // namespace tagsmith
