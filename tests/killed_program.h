// KilledProgram: a run of the real binary that a test kills with SIGKILL at
// a moment it picks by watching the output.
//
// The output is collected as it comes; keys are fed to standard input, one
// every few milliseconds, while `feedKeys` holds, so the pauses end early.
// Without keys a pause runs its full time, which is how a test holds the
// program inside one.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "program_runner.h"

namespace tagsmith::testing {

class KilledProgram {
 public:
  KilledProgram(const Board& board, bool feedKeys);
  // Kills the program if it still runs, and lets go of everything.
  ~KilledProgram();
  KilledProgram(const KilledProgram&) = delete;
  KilledProgram& operator=(const KilledProgram&) = delete;

  // Waits until the output holds `text` at least `times` times; false when
  // the program ended before (or nothing came for a long while).
  [[nodiscard]] bool waitForOutput(const std::string& text, int times = 1);
  // No more keys from now on: the pause running now may still end early,
  // every later one runs its full time.
  void stopKeys();
  // SIGKILL; true when the signal ended the program, false when it had
  // ended already.
  [[nodiscard]] bool kill();
  std::string output();

 private:
  void readOutput();
  void feedKeys();

  StartedProgram program_;
  bool reaped_ = false;
  std::atomic<bool> feeding_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  bool ended_ = false;
  std::thread reader_;
  std::thread keys_;
};

int occurrences(const std::string& haystack, const std::string& needle);

}  // namespace tagsmith::testing
