// HeldLines: which upload-log lines a log already holds.
//
// Before a log that another program may have written to is deleted, every
// line of it must be in the log that stays.  A line counts as held when the
// other log has it marked or unmarked, anywhere: the logs hold the same
// lines in different orders once late lines were carried.  Blank lines
// name no upload and always count as held.
#pragma once

#include <string>
#include <unordered_set>

#include "job/job.h"
#include "job/log_lines.h"

namespace tagsmith {

class HeldLines {
 public:
  void add(const Text& line);
  [[nodiscard]] bool holds(const Text& line) const;

 private:
  std::unordered_set<std::string> lines_;
};

// Adds every line of the log `name` (none when it does not exist), read on
// `channel`.
void addLinesOf(Job& job, const Text& name, int channel, HeldLines& held);
// True when `held` holds every line of the log `name` (a missing log holds
// none).
[[nodiscard]] bool holdsAllOf(Job& job, const Text& name, const HeldLines& held);
// Appends the lines of `source` that `held` lacks to `target`, made
// durable, and adds them to `held`.
void carryLinesNotHeld(Job& job, const Text& source, HeldLines& held, const Text& target);
// Carries as carryLinesNotHeld does, then deletes `source`, which the
// board may still be writing through a handle it opened before, with its
// writers held off (writers_held_off.h).
void takeLinesNotHeld(Job& job, const Text& source, HeldLines& held, const Text& target);

}  // namespace tagsmith
