/*
 * Runs the program with two helper threads: one appends its output to a shared string, the other
 * writes keys to its input. The mutex guards the output and the ended flag, and each change wakes
 * waitForOutput.
 */
#include "killed_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace tagsmith::testing {

int occurrences(const std::string& haystack, const std::string& needle) {
  int n = 0;
  // The search goes on behind each match, so overlapping matches count once: "aa" occurs once in
  // "aaa".
  for (auto at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

KilledProgram::KilledProgram(const Board& board, bool feedKeys)
    : program_(startProgram(board)), feeding_(feedKeys) {
  reader_ = std::thread([this] { readOutput(); });
  keys_ = std::thread([this] { this->feedKeys(); });
}

// The kill comes first so that the reader's loop can end and be joined; the descriptors are closed
// only when neither thread uses them.
KilledProgram::~KilledProgram() {
  (void)kill();
  stopKeys();
  reader_.join();
  close(program_.input);
  close(program_.output);
}

void KilledProgram::readOutput() {
  char buffer[4096];
  for (ssize_t n; (n = ::read(program_.output, buffer, sizeof buffer)) > 0;) {
    const std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

void KilledProgram::feedKeys() {
  while (feeding_) {
    const char key = 'k';
    if (::write(program_.input, &key, 1) != 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void KilledProgram::stopKeys() {
  feeding_ = false;
  if (keys_.joinable()) keys_.join();
}

bool KilledProgram::waitForOutput(const std::string& text, int times) {
  std::unique_lock lock(mutex_);
  // Not a measure of speed: only a guard against a program that hangs.
  return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
    return ended_ || occurrences(output_, text) >= times;
  }) && occurrences(output_, text) >= times;
}

bool KilledProgram::kill() {
  // Once the process is reaped its number may belong to another one, so no second signal is sent.
  if (reaped_) return false;
  ::kill(program_.pid, SIGKILL);
  int status = 0;
  waitpid(program_.pid, &status, 0);
  reaped_ = true;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string KilledProgram::output() {
  const std::lock_guard lock(mutex_);
  return output_;
}

}  // namespace tagsmith::testing
