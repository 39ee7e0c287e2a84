#include "job/held_lines.h"

namespace tagsmith {
namespace {

std::string unmarked(const Text& line) {
  return std::string(isMarked(line) ? line.bytes().substr(1) : line.bytes());
}

// Reads the next line of `channel`.  A line too long for a text stands for
// itself by its first part; the rest of it is skipped.
void readLogLine(Channels& channels, int channel, Text& line) {
  Text rest;
  for (bool whole = channels.readLinePart(channel, line); !whole;) {
    whole = channels.readLinePart(channel, rest);
  }
}

}  // namespace

bool isMarked(const Text& line) {
  return leftPart(line, 1) == Text("*");
}

bool isBlank(const Text& line) {
  return line.bytes().find_first_not_of(" \t") == std::string_view::npos;
}

void HeldLines::add(const Text& line) {
  lines_.insert(unmarked(line));
}

bool HeldLines::holds(const Text& line) const {
  return isBlank(line) || lines_.contains(unmarked(line));
}

void addLinesOf(Job& job, const Text& name, int channel, HeldLines& held) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(name); })) return;
  Text line;
  run.statement([&] { channels.openForInput(name, channel); });
  while (run.condition([&] { return !channels.atEndOfFile(channel); })) {
    run.statement([&] {
      readLogLine(channels, channel, line);
      held.add(line);
    });
  }
  run.statement([&] { channels.closeChannel(channel); });
}

bool holdsAllOf(Job& job, const Text& name, const HeldLines& held) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition([&] { return channels.exists(name); })) return true;
  Text line;
  bool all = true;
  run.statement([&] { channels.openForInput(name, 3); });
  while (all && run.condition([&] { return !channels.atEndOfFile(3); })) {
    run.statement([&] {
      readLogLine(channels, 3, line);
      all = held.holds(line);
    });
  }
  run.statement([&] { channels.closeChannel(3); });
  return all;
}

void carryLinesNotHeld(Job& job, const Text& source, HeldLines& held, const Text& target) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text line;
  run.statement([&] { channels.openForInput(source, 3); });
  run.statement([&] { channels.openForAppend(target, 2, channels.lineEndOf(3)); });
  while (run.condition([&] { return !channels.atEndOfFile(3); })) {
    run.statement([&] {
      bool whole = channels.readLinePart(3, line);
      const bool carried = !held.holds(line);
      if (carried) held.add(line);
      // A line too long for a text goes part by part, as it is.
      for (Text part = line;; whole = channels.readLinePart(3, part)) {
        if (carried && whole) channels.writeLine(2, part);
        if (carried && !whole) channels.writeText(2, part);
        if (whole) break;
      }
    });
  }
  run.statement([&] { channels.syncChannel(2); });
  run.statement([&] { channels.closeChannel(2); });
  run.statement([&] { channels.closeChannel(3); });
  run.statement([&] { channels.syncDirectoryOf(target); });
}

}  // namespace tagsmith
