// Fuzz target: the file-list copy's runs of lines over any list.  The
// input's first byte picks the name the copy stops at and the channels'
// block size; the rest is the list.  It is copied twice, as the job copies
// a list: once line by line, once with every line that can go across as it
// lies passed in runs.  Both copies must leave the same bytes, meet the
// same error, if any, and keep the digest of the bytes they read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "job/list/entry_start.h"
#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"
#include "runtime/channels/read_digest.h"
#include "testing/channel_numbers.h"
#include "testing/memory_fs.h"

namespace {

constexpr std::string_view names[] = {"FOO.ZIP", "f", "A.B", "\r"};

struct Copy {
  std::optional<std::string> bytes;
  std::optional<tagsmith::ErrorNumber> error;
  std::optional<tagsmith::ReadSummary> read;
};

Copy copyList(std::string_view list, std::string_view name, std::size_t blockSize, bool inRuns) {
  tagsmith::MemoryFileSystem fs;
  fs.putFile("/c/files.bbs", list);
  tagsmith::DriveTable drives;
  drives.roots['C' - 'A'] = "/c";
  drives.currentDrive = 'C';
  tagsmith::Notices notices;
  tagsmith::Channels channels(fs, drives, notices, blockSize);
  Copy copy;
  try {
    channels.openForInput("files.bbs", tagsmith::channel1);
    channels.watchForChanges(tagsmith::channel1);
    channels.openForOutput("filesa.bbs", tagsmith::channel2);
    tagsmith::Text line;
    const tagsmith::EntryStart mayBeEntry(name);
    while (!channels.atEndOfFile(tagsmith::channel1)) {
      if (inRuns && !channels.passLines(tagsmith::channel1, tagsmith::channel2, mayBeEntry.stops()))
        continue;
      bool whole = channels.readLinePart(tagsmith::channel1, line);
      channels.setLineEnd(tagsmith::channel2, channels.lineEndOf(tagsmith::channel1));
      while (!whole) {
        channels.writeText(tagsmith::channel2, line);
        whole = channels.readLinePart(tagsmith::channel1, line);
      }
      channels.writeLine(tagsmith::channel2, line);
    }
    copy.read = channels.readSummary(tagsmith::channel1);
    channels.closeAllChannels();
  } catch (const tagsmith::RunError& error) {
    copy.error = error.number;
    channels.closeAllChannels();
  }
  copy.bytes = fs.fileBytes("/c/filesa.bbs");
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view name = names[data[0] % std::size(names)];
  const std::size_t blockSize =
      std::min(std::size_t{16} << (data[0] / 4 % 13), tagsmith::Channels::defaultBlockSize);
  const std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Copy lineByLine = copyList(list, name, blockSize, false);
  const Copy inRuns = copyList(list, name, blockSize, true);
  if (lineByLine.bytes != inRuns.bytes || lineByLine.error != inRuns.error) __builtin_trap();
  for (const Copy& copy : {lineByLine, inRuns}) {
    if (!copy.read) continue;
    tagsmith::ReadDigest whole;
    whole.add(list.substr(0, static_cast<std::size_t>(copy.read->length)));
    if (copy.read->digest != whole.value()) __builtin_trap();
  }
  return 0;
}
