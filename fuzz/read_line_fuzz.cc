// Fuzz target: the line reader over any file.  The input is a file's
// bytes; it is read through a channel line by line, as the job reads the
// upload log and the file lists, and each line is compared with a plain
// model of the rules: a run of end-of-file marks that ends the file is no
// data, and a mark anywhere else is an ordinary byte; CR, CR
// LF and a lone LF each end a line; NUL bytes vanish; a last line needs no
// line end; a line past 32766 bytes raises 5 and nothing else is raised.
// The channel's block size, from 16 bytes to the program's own, follows
// from the input's length, so that block ends fall everywhere in a line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"
#include "testing/channel_numbers.h"
#include "testing/memory_fs.h"

namespace {

// The next line of `data` from `at` by the model; nothing when it is too
// long to be read.
std::optional<std::string> modelLine(std::string_view data, std::size_t& at) {
  std::string line;
  while (at < data.size()) {
    const char c = data[at++];
    if (c == '\r') {
      if (at < data.size() && data[at] == '\n') ++at;
      break;
    }
    if (c == '\n') break;
    if (c == '\0') continue;
    line += c;
  }
  if (line.size() > tagsmith::Text::maxLength - 1) return std::nullopt;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lastData = bytes.find_last_not_of('\x1a');
  const std::string_view modelData =
      bytes.substr(0, lastData == std::string_view::npos ? 0 : lastData + 1);
  tagsmith::MemoryFileSystem fs;
  fs.putFile("/c/ul.log", bytes);
  tagsmith::DriveTable drives;
  drives.roots['C' - 'A'] = "/c";
  drives.currentDrive = 'C';
  const std::size_t blockSize =
      std::min(std::size_t{16} << (size % 13), tagsmith::Channels::defaultBlockSize);
  tagsmith::Notices notices;
  tagsmith::Channels channels(fs, drives, notices, blockSize);
  channels.openForInput("ul.log", tagsmith::channel1);
  std::size_t at = 0;
  tagsmith::Text line;
  for (;;) {
    const bool atEnd = channels.atEndOfFile(tagsmith::channel1);
    if (atEnd != (at == modelData.size())) __builtin_trap();
    if (atEnd) break;
    const std::optional<std::string> expected = modelLine(modelData, at);
    try {
      channels.readLine(tagsmith::channel1, line);
    } catch (const tagsmith::RunError& error) {
      if (error.number != tagsmith::ErrorNumber::illegalFunctionCall || expected) __builtin_trap();
      break;
    }
    if (!expected || line.bytes() != *expected) __builtin_trap();
  }
  channels.closeAllChannels();
  return 0;
}
