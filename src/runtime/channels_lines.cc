// Reading and writing lines through the 512-byte channel buffers.
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "runtime/channel_file.h"
#include "runtime/run_error.h"

namespace tagsmith {
namespace {

// One short of the text limit, as the old run time had it.
constexpr std::size_t longestLine = Text::maxLength - 1;

// The first CR, LF or NUL in [from, to), or `to`.  The first comparison
// lets every printable byte through at once.
const char* findLineByte(const char* from, const char* to) {
  for (; from != to; ++from) {
    const auto c = static_cast<unsigned char>(*from);
    if (c <= '\r' && (c == '\r' || c == '\n' || c == '\0')) return from;
  }
  return to;
}

std::string_view lineEndBytes(LineEnd lineEnd) {
  switch (lineEnd) {
    case LineEnd::crLf:
      return "\r\n";
    case LineEnd::cr:
      return "\r";
    case LineEnd::lf:
      return "\n";
  }
  return "\r\n";
}

// Consumes the line end at the read position: LF, CR, or CR and one LF.
// A lone LF ends a line too, though the old run time kept it inside the
// line: files written by the board's native Linux build end their lines with
// LF alone, and read the old way a whole upload log would be one line.
}  // namespace

void Channels::TextFile::consumeLineEnd() {
  const char first = buffer[begin++];
  LineEnd seen = LineEnd::lf;
  if (first == '\r') {
    seen = LineEnd::cr;
    if (hasByte() && buffer[begin] == '\n') {
      ++begin;
      seen = LineEnd::crLf;
    }
  }
  if (!lineEndSeen) {
    lineEnd = seen;
    lineEndSeen = true;
  }
}

bool Channels::atEndOfFile(int channel) {
  TextFile& file = openFile(channel, err::badFileNameOrNumber);
  if (file.mode != ChannelMode::input) raiseError(err::badFileMode);
  return !file.hasByte();
}

void Channels::readLine(int channel, Text& variable) {
  TextFile& file = openFile(channel, err::badFileNameOrNumber);
  if (file.mode != ChannelMode::input) raiseError(err::inputPastEndOfFile);
  if (!file.hasByte()) raiseError(err::inputPastEndOfFile);
  try {
    scratch_.clear();
    for (;;) {
      const char* from = file.buffer + file.begin;
      const char* to = file.buffer + file.end;
      const char* stop = findLineByte(from, to);
      const auto run = static_cast<std::size_t>(stop - from);
      if (scratch_.size() + run > longestLine) {
        file.begin += longestLine - scratch_.size() + 1;
        raiseError(err::illegalFunctionCall);
      }
      file.begin += run;
      if (stop != to && *stop != '\0' && scratch_.empty()) {
        // The whole line lies in the buffer: no copy on the way.
        Text line = Text::fromBytes(std::string_view(from, run));
        file.consumeLineEnd();
        variable = std::move(line);
        return;
      }
      scratch_.append(from, run);
      if (stop == to) {
        if (!file.hasByte()) break;
      } else if (*stop == '\0') {
        ++file.begin;
      } else {
        file.consumeLineEnd();
        break;
      }
    }
    variable = Text::fromBytes(scratch_);
  } catch (const std::bad_alloc&) {
    raiseError(err::outOfStringSpace);
  }
}

void Channels::writeLine(int channel, const Text& text) {
  TextFile& file = openFile(channel, err::badFileNameOrNumber);
  if (file.mode == ChannelMode::input) raiseError(err::badFileMode);
  for (std::string_view bytes : {text.bytes(), lineEndBytes(file.lineEnd)}) {
    while (!bytes.empty()) {
      // The buffer goes out only when a byte finds it full, so a line that
      // fills it exactly stays held until the next one.
      if (file.end == TextFile::blockSize) {
        if (const int failed = file.flush()) failWrite(channel, failed);
      }
      const std::size_t room = std::min(TextFile::blockSize - file.end, bytes.size());
      std::memcpy(file.buffer + file.end, bytes.data(), room);
      file.end += room;
      bytes.remove_prefix(room);
    }
  }
}

LineEnd Channels::lineEndOf(int channel) const {
  return openFile(channel, err::badFileNameOrNumber).lineEnd;
}

void Channels::setLineEnd(int channel, LineEnd lineEnd) {
  TextFile& file = openFile(channel, err::badFileNameOrNumber);
  if (file.mode == ChannelMode::input) raiseError(err::badFileMode);
  file.lineEnd = lineEnd;
}

}  // namespace tagsmith
