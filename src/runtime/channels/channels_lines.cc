// Reading and writing lines through the channels' block buffers.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"
#include "runtime/channels/line_run.h"

namespace tagsmith {
namespace {

// The class constant as a size, for comparing with byte counts.
constexpr auto lineLimit = static_cast<std::size_t>(Channels::longestLine);

bool isLineByte(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  return c <= '\r' && (c == '\r' || c == '\n' || c == '\0');
}

// Sixteen bytes compared at once; the compilers turn this into the
// machine's vector instructions.
using ByteGroup = unsigned char __attribute__((vector_size(16)));
using WordGroup = std::uint64_t __attribute__((vector_size(16)));

// The first CR, LF or NUL in [from, to), or `to`.  Every byte of a file
// list passes through here.  Sixteen bytes are looked at together, and only
// a group holding a byte up to CR (nearly always the line end itself) byte
// by byte.
const char* findLineByte(const char* from, const char* to) {
  constexpr ByteGroup cr = {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
  for (; to - from >= 16; from += 16) {
    ByteGroup group;
    std::memcpy(&group, from, sizeof group);
    const auto low = (WordGroup)(group <= cr);
    if ((low[0] | low[1]) == 0) continue;
    // On a little-endian machine the lowest set bit marks the first byte
    // up to CR; elsewhere the group is looked through from its start.
    int first = 0;
    if constexpr (std::endian::native == std::endian::little) {
      first = low[0] != 0 ? std::countr_zero(low[0]) / 8 : 8 + std::countr_zero(low[1]) / 8;
    }
    for (int i = first; i < 16; ++i) {
      if (isLineByte(from[i])) return from + i;
    }
  }
  for (; from != to; ++from) {
    if (isLineByte(*from)) return from;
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
  lastLineEnded = true;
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

bool Channels::atEndOfFile(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  return !file.hasByte();
}

bool Channels::hasGrown(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  file.exhausted = false;
  return file.hasByte();
}

std::int64_t Channels::readOffset(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  return file.position - static_cast<std::int64_t>(file.end - file.begin);
}

void Channels::readLine(ChannelNumber channel, Text& variable) {
  (void)collectLine(channel, variable, false);
}

bool Channels::readLinePart(ChannelNumber channel, Text& variable) {
  return collectLine(channel, variable, true);
}

bool Channels::collectLine(ChannelNumber channel, Text& variable, bool inParts) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.mode != ChannelMode::input) raiseError(ErrorNumber::inputPastEndOfFile, file.context());
  if (!file.hasByte()) raiseError(ErrorNumber::inputPastEndOfFile, file.context());
  file.lastLineEnded = false;
  try {
    scratch_.clear();
    for (;;) {
      const char* from = file.buffer.get() + file.begin;
      const char* to = file.buffer.get() + file.end;
      const char* stop = findLineByte(from, to);
      const auto run = static_cast<std::size_t>(stop - from);
      if (scratch_.size() + run > lineLimit) {
        const std::size_t fits = lineLimit - scratch_.size();
        if (!inParts) {
          file.begin += fits + 1;
          raiseError(ErrorNumber::illegalFunctionCall, file.context());
        }
        scratch_.append(from, fits);
        file.begin += fits;
        variable.assignBytes(scratch_);
        return false;
      }
      file.begin += run;
      // The whole line lies in the buffer, and so does its line end unless
      // it is a CR in the last byte (an LF may follow in the next block,
      // and reading that block could fail after the line was taken).
      if (stop != to && *stop != '\0' && scratch_.empty() && (*stop == '\n' || stop + 1 != to)) {
        variable.assignBytes(std::string_view(from, run));
        file.consumeLineEnd();
        return true;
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
    variable.assignBytes(scratch_);
    return true;
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::outOfStringSpace);
  }
}

void Channels::writeLine(ChannelNumber channel, const Text& text) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.mode == ChannelMode::input) raiseError(ErrorNumber::badFileMode, file.context());
  const std::string_view bytes = text.bytes();
  const std::string_view lineEnd = lineEndBytes(file.lineEnd);
  // Most lines fit in the room the buffer has left.  Filling it exactly is
  // fine: it goes out only when a later byte finds it full.
  if (bytes.size() + lineEnd.size() <= file.blockSize - file.end) {
    std::memcpy(file.buffer.get() + file.end, bytes.data(), bytes.size());
    file.end += bytes.size();
    for (const char c : lineEnd) file.buffer[file.end++] = c;
    return;
  }
  put(channel, file, bytes);
  put(channel, file, lineEnd);
}

namespace {

// Where the next `byte` lies in a block from a given place on, or the
// block's end.  The answer is kept until that place is passed, so that a
// byte rarely met (a NUL, a CR in a list of LF lines) is looked for once
// per block, and memchr, which takes many bytes per step, does the looking.
class NextByte {
 public:
  // `known`, when not null, is an answer found before for a place up to
  // `from`: the bytes never go back within a block.
  NextByte(char byte, const char* from, const char* blockEnd, const char* known = nullptr)
      : byte_(byte),
        blockEnd_(blockEnd),
        found_(known != nullptr && known >= from ? known : search(from)) {}

  const char* from(const char* place) {
    if (found_ < place) found_ = search(place);
    return found_;
  }
  [[nodiscard]] const char* found() const { return found_; }

 private:
  const char* search(const char* place) const {
    const void* hit = std::memchr(place, byte_, static_cast<std::size_t>(blockEnd_ - place));
    return hit != nullptr ? static_cast<const char*>(hit) : blockEnd_;
  }

  char byte_;
  const char* blockEnd_;
  const char* found_;
};

// The whole lines of a block that a copy takes as they lie: each ended by
// the list's own line end, within the block, without a NUL, no longer
// than a line may be, and not one the caller stops at.  CR LF and LF lists
// go through lineRun, which also feeds the digest and copies them; lists
// of CR lines have their line ends found with memchr.  The caller's test
// is asked only about the lines that begin as its own do.
class WholeLines {
 public:
  WholeLines(const char* from, const char* blockEnd, const char* nextNul, const LineStops& stops,
             DigestLane& lane)
      : blockEnd_(blockEnd),
        stops_(stops),
        lane_(lane),
        crs_('\r', from, blockEnd),
        lfs_('\n', from, blockEnd),
        nuls_('\0', from, blockEnd, nextNul) {}

  // Where the next NUL lies, for the next copy from the same block.
  [[nodiscard]] const char* nextNul() const { return nuls_.found(); }

  // The end of the run of such lines from `line` on that fits in `room`
  // bytes, copied to `out`, which has that room: `line` itself when its
  // first line is not one of them.
  const char* from(const char* line, LineEnd lineEnd, std::size_t room, char* out) {
    if (lineEnd != LineEnd::cr) {
      if (const char* const end =
              lineRun(lineEnd, line, nuls_.from(line), room, stops_, lane_, out);
          end != line) {
        return end;
      }
    }
    const char* const first = line;
    for (;;) {
      const char* const next = after(line, lineEnd);
      if (next == nullptr || static_cast<std::size_t>(next - line) > room) break;
      room -= static_cast<std::size_t>(next - line);
      line = next;
    }
    std::memcpy(out, first, static_cast<std::size_t>(line - first));
    return line;
  }

 private:
  // Where the line at `line` ends, its line end included, when the copy
  // takes it as it lies; nothing otherwise.
  const char* after(const char* line, LineEnd lineEnd) {
    const char* last = nullptr;  // the line's last byte before its line end
    const char* next = nullptr;
    switch (lineEnd) {
      case LineEnd::crLf: {
        const char* const lf = lfs_.from(line);
        if (lf == blockEnd_ || lf == line || crs_.from(line) != lf - 1) return nullptr;
        last = lf - 1;
        next = lf + 1;
        break;
      }
      case LineEnd::lf: {
        const char* const lf = lfs_.from(line);
        if (lf == blockEnd_ || crs_.from(line) < lf) return nullptr;
        last = lf;
        next = lf + 1;
        break;
      }
      case LineEnd::cr: {
        // A CR in the block's last byte may have its LF in the next block.
        const char* const cr = crs_.from(line);
        if (cr == blockEnd_ || lfs_.from(line) <= cr + 1) return nullptr;
        last = cr;
        next = cr + 1;
        break;
      }
    }
    const auto length = static_cast<std::size_t>(last - line);
    if (nuls_.from(line) < next || length > lineLimit || stops_.stop(line, length)) return nullptr;
    return next;
  }

  const char* blockEnd_;
  const LineStops& stops_;
  DigestLane& lane_;
  NextByte crs_;
  NextByte lfs_;
  NextByte nuls_;
};

}  // namespace

bool Channels::passLines(ChannelNumber from, ChannelNumber to, const LineStops& stops) {
  TextFile& in = openFile(from, ErrorNumber::badFileNameOrNumber);
  if (in.mode != ChannelMode::input) raiseError(ErrorNumber::inputPastEndOfFile, in.context());
  TextFile& out = openFile(to, ErrorNumber::badFileNameOrNumber);
  if (out.mode == ChannelMode::input) raiseError(ErrorNumber::badFileMode, out.context());
  const char* const blockEnd = in.buffer.get() + in.end;
  std::size_t room = out.blockSize - out.end;
  // Lines whose line end is written as read lie in the output as they lie
  // in the input: those taken one by one are copied together, and a run
  // the scan takes is copied by the scan.
  const char* span = nullptr;
  std::size_t spanLength = 0;
  const auto addToSpan = [&](const char* line, std::size_t size) {
    if (spanLength == 0) span = line;
    spanLength += size;
    room -= size;
  };
  const auto copySpan = [&] {
    if (spanLength == 0) return;
    std::memcpy(out.buffer.get() + out.end, span, spanLength);
    out.end += spanLength;
    spanLength = 0;
  };
  DigestLane lane(in.digest ? &*in.digest : nullptr, in.buffer.get(), in.digested, in.readLength);
  const char* const nextNul = in.nextNul <= in.end ? in.buffer.get() + in.nextNul : nullptr;
  WholeLines wholeLines(in.buffer.get() + in.begin, blockEnd, nextNul, stops, lane);
  bool lineLeft = false;
  while (in.begin < in.end) {
    // Once the list's line end is known, the lines that go as they lie are
    // taken together; the first line, and the one after such a run, by
    // the rules for any line.
    if (in.lineEndSeen) {
      const char* const line = in.buffer.get() + in.begin;
      copySpan();
      const auto size = static_cast<std::size_t>(
          wholeLines.from(line, in.lineEnd, room, out.buffer.get() + out.end) - line);
      if (size > 0) {
        out.end += size;
        room -= size;
        in.begin += size;
        in.lastLineEnded = true;
        out.lineEnd = in.lineEnd;
        if (in.begin == in.end) break;
      }
    }
    const char* const line = in.buffer.get() + in.begin;
    const char* const stop = findLineByte(line, blockEnd);
    const auto length = static_cast<std::size_t>(stop - line);
    if (stop == blockEnd || *stop == '\0' || length > lineLimit ||
        (*stop == '\r' && stop + 1 == blockEnd) || stops.stop(line, length)) {
      lineLeft = true;
      break;
    }
    LineEnd seen = LineEnd::lf;
    if (*stop == '\r') seen = stop[1] == '\n' ? LineEnd::crLf : LineEnd::cr;
    const LineEnd written = in.lineEndSeen ? in.lineEnd : seen;
    const std::string_view ending = lineEndBytes(written);
    const std::size_t size = length + ending.size();
    if (size > room) {
      lineLeft = true;
      break;
    }
    if (seen == written) {
      addToSpan(line, size);
    } else {
      copySpan();
      room -= size;
      std::memcpy(out.buffer.get() + out.end, line, length);
      std::memcpy(out.buffer.get() + out.end + length, ending.data(), ending.size());
      out.end += size;
    }
    in.begin += length + (seen == LineEnd::crLf ? 2 : 1);
    in.lineEnd = written;
    in.lineEndSeen = true;
    in.lastLineEnded = true;
    out.lineEnd = written;
  }
  copySpan();
  in.nextNul = static_cast<std::size_t>(wholeLines.nextNul() - in.buffer.get());
  return lineLeft;
}

void Channels::writeText(ChannelNumber channel, const Text& text) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.mode == ChannelMode::input) raiseError(ErrorNumber::badFileMode, file.context());
  put(channel, file, text.bytes());
}

void Channels::put(ChannelNumber channel, TextFile& file, std::string_view rest) {
  while (!rest.empty()) {
    // The buffer goes out only when a byte finds it full, so a line that
    // fills it exactly stays held until the next one.
    if (file.end == file.blockSize) {
      if (const auto failed = file.flush()) failWrite(channel, *failed);
    }
    const std::size_t room = std::min(file.blockSize - file.end, rest.size());
    std::memcpy(file.buffer.get() + file.end, rest.data(), room);
    file.end += room;
    rest.remove_prefix(room);
  }
}

bool Channels::lineEnded(ChannelNumber channel) const {
  return openFile(channel, ErrorNumber::badFileNameOrNumber).lastLineEnded;
}

LineEnd Channels::lineEndOf(ChannelNumber channel) const {
  return openFile(channel, ErrorNumber::badFileNameOrNumber).lineEnd;
}

void Channels::setLineEnd(ChannelNumber channel, LineEnd lineEnd) {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.mode == ChannelMode::input) raiseError(ErrorNumber::badFileMode, file.context());
  file.lineEnd = lineEnd;
}

}  // namespace tagsmith
