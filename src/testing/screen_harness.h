// runOnScreen: a whole run of the job over a JobHarness's disk, with
// standard input and output both terminals, kept as the screen showed it.
//
// The screen is noted as it stood when each of the three pauses began (the
// start-up line, the shut-down line, the closing notice) and at the end.
// No key is pressed during the run, so each pause runs its full length on
// the fake clock; a key comes an hour in, for a fatal report's key wait.
#pragma once

#include <string>
#include <vector>

#include "testing/job_harness.h"
#include "testing/noted_keyboard.h"
#include "testing/screen_rows.h"

namespace tagsmith {

struct ScreenRun {
  std::vector<ConsoleState> atPauses;
  ConsoleState atEnd{ConsoleOutput::screen};
  std::string written;  // bells and system text, in order
  std::string errors;   // standard error after the screen
  int exitStatus = -1;
};

inline ScreenRun runOnScreen(JobHarness& harness) {
  ScreenRun result;
  FakeClock clock;
  FakeKeyboard keys(clock, true);
  keys.pressAt(std::chrono::hours(1));
  NotedKeyboard keyboard(keys);
  TestDisplay display(ConsoleOutput::screen);
  keyboard.atPause = [&] { result.atPauses.push_back(display.screen()); };
  const DriveTable drives = boardDrives(*harness.programFs);
  Notices notices;
  result.exitStatus = runProgram(
      {*harness.programFs, drives, display, keyboard, clock, harness.blockSize}, notices);
  result.atEnd = display.screen();
  result.written = display.written();
  result.errors = notices.text();
  return result;
}

// `text` from column 1, the rest of the row blank.
inline std::string paddedRow(const std::string& text) {
  return text + std::string(screenColumns - text.size(), ' ');
}

}  // namespace tagsmith
