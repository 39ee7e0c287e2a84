#include "job/run_events.h"

#include <cstdio>
#include <utility>

#include "job/vocabulary.h"
#include "runtime/base/notices.h"

namespace tagsmith {
namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

RunEvents::RunEvents(Writer write, Channels& channels, Clock& clock)
    : write_(std::move(write)), channels_(channels), clock_(clock), start_(clock.now()) {}

void RunEvents::write(const std::string& line) {
  write_(line + "\n");
}

void RunEvents::uploadTagged(const UploadRecord& record, const PlacedName& list) {
  if (!write_) return;
  const std::string path = channels_.hostPathOf(list);
  ++tagged_;
  listsRewritten_.insert(path);
  write("tagged " + escapedForTerminal(record.fileName.bytes()) + " in " +
        escapedForTerminal(path) + ": " + escapedForTerminal(record.tagText.bytes()));
}

void RunEvents::listWithoutEntry(const UploadRecord& record, const PlacedName& list) {
  if (!write_) return;
  write("no entry for " + escapedForTerminal(record.fileName.bytes()) + " in " +
        escapedForTerminal(channels_.hostPathOf(list)));
}

void RunEvents::stopped(std::string_view report) {
  if (!write_) return;
  write("stopped: " + escapedForTerminal(report));
}

void RunEvents::lineLeft(int lineNumber, std::string_view reason) {
  if (!write_) return;
  write("left line " + std::to_string(lineNumber) +
        " for the next run: " + escapedForTerminal(reason));
}

void RunEvents::summary(int linesRead, int linesLeft) {
  if (!write_) return;
  const double seconds = std::chrono::duration<double>(clock_.now() - start_).count();
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.2f seconds", seconds);
  write("ended: " + counted(static_cast<std::size_t>(linesRead), "log line", "log lines") +
        " read, " + counted(static_cast<std::size_t>(tagged_), "upload", "uploads") + " tagged, " +
        std::to_string(linesLeft) + " left, " + counted(listsRewritten_.size(), "list", "lists") +
        " rewritten, " + elapsed);
}

}  // namespace tagsmith
