// TestDisplay: a Display for tests of the console and of the code using it.
//
// It keeps a copy of the state it was last shown, so a test reads the cells
// and colours the user would see after each operation (an operation that
// forgot to show leaves the copy stale), and everything that would have
// reached standard output as bytes: the redirected stream, one byte 7 for
// each bell on the screen, and the system text, in the order written.
#pragma once

#include <string>
#include <string_view>

#include "runtime/console/console_state.h"
#include "runtime/console/display.h"

namespace tagsmith {

class TestDisplay final : public Display {
 public:
  explicit TestDisplay(ConsoleOutput output = ConsoleOutput::screen);

  bool isScreen() const override { return output_ == ConsoleOutput::screen; }
  void show(const ConsoleState& state, const ScreenChanges& changes) override;
  void writeSystemText(std::string_view bytes) override { written_ += bytes; }
  // What is shown counts as written at once; the flushes are only counted.
  void flush() override { ++flushes_; }
  void restore() override { ++restores_; }

  const ConsoleState& screen() const { return shown_; }
  const std::string& written() const { return written_; }
  int restores() const { return restores_; }
  int flushes() const { return flushes_; }

 private:
  ConsoleOutput output_;
  ConsoleState shown_;
  std::string written_;
  int restores_ = 0;
  int flushes_ = 0;
};

}  // namespace tagsmith
