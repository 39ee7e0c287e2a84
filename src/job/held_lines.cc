#include "job/held_lines.h"

#include "job/vocabulary.h"
#include "job/writers_held_off.h"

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
  run.statement([&] { channels.openForInput(name, channel::otherLog); });
  while (all && run.condition([&] { return !channels.atEndOfFile(channel::otherLog); })) {
    run.statement([&] {
      readLogLine(channels, channel::otherLog, line);
      all = held.holds(line);
    });
  }
  run.statement([&] { channels.closeChannel(channel::otherLog); });
  return all;
}

namespace {

// Appends what is left to read on the other log's channel, less the lines
// `held` holds, to the log open on the rotated log's channel, and makes it
// durable.
void appendLinesNotHeld(Job& job, HeldLines& held) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  Text line;
  while (run.condition([&] { return !channels.atEndOfFile(channel::otherLog); })) {
    run.statement([&] {
      bool whole = channels.readLinePart(channel::otherLog, line);
      const bool carried = !held.holds(line);
      if (carried) held.add(line);
      // A line too long for a text goes part by part, as it is.
      for (Text part = line;; whole = channels.readLinePart(channel::otherLog, part)) {
        if (carried && whole) channels.writeLine(channel::rotatedLog, part);
        if (carried && !whole) channels.writeText(channel::rotatedLog, part);
        if (whole) break;
      }
    });
  }
  run.statement([&] { channels.syncChannel(channel::rotatedLog); });
}

// The target is written with the line end the source log uses.
void openTarget(Job& job, const Text& target) {
  Channels& channels = job.channels;
  job.run.statement([&] {
    channels.openForAppend(target, channel::rotatedLog, channels.lineEndOf(channel::otherLog));
  });
}

}  // namespace

void carryLinesNotHeld(Job& job, const Text& source, HeldLines& held, const Text& target) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(source, channel::otherLog); });
  openTarget(job, target);
  appendLinesNotHeld(job, held);
  run.statement([&] { channels.closeChannel(channel::rotatedLog); });
  run.statement([&] { channels.closeChannel(channel::otherLog); });
  run.statement([&] { channels.syncDirectoryOf(target); });
}

void takeLinesNotHeld(Job& job, const Text& source, HeldLines& held, const Text& target) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForInput(source, channel::otherLog); });
  removeWithWritersHeldOff(job, channel::otherLog, Removal::dropped, [&] {
    if (run.condition([&] { return channels.hasGrown(channel::otherLog); })) {
      openTarget(job, target);
      appendLinesNotHeld(job, held);
      run.statement([&] { channels.closeChannel(channel::rotatedLog); });
    }
  });
  // The target lies in the same directory: its entry is durable already,
  // and this sync makes the removal durable.
  run.statement([&] { channels.syncDirectoryOf(source); });
}

}  // namespace tagsmith
