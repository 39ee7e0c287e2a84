#include "runtime/channels/channel_file.h"

#include "runtime/base/run_error.h"

namespace tagsmith {

Channels::TextFile::~TextFile() {
  if (handle.valid()) (void)fs.close(handle);
}

bool Channels::TextFile::readBlock() {
  if (exhausted) return false;
  if (rewritesRefused && !lastBytes.empty()) checkSeam();
  digestUpTo(readLength);
  const HostResult<std::size_t> read = fs.readAt(handle, position, buffer.get(), blockSize);
  if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), context(read.errnoValue));
  begin = 0;
  end = read.value;
  digested = 0;
  readLength = read.value;
  nextNul = read.value + 1;
  position += static_cast<std::int64_t>(read.value);
  if (rewritesRefused && end > 0) {
    lastBytes.append(buffer.get() + (end > seamSize ? end - seamSize : 0),
                     end > seamSize ? seamSize : end);
    if (lastBytes.size() > seamSize) lastBytes.erase(0, lastBytes.size() - seamSize);
  }
  if (end == 0) {
    exhausted = true;
    return false;
  }
  // A mark ends the data only as part of the run of marks a DOS editor
  // leaves at the end of a file; anywhere else it is a glyph of the text.
  // A run at the end of the block may go on in the next one, so the rest
  // of the file is looked at before the run is taken for the end.
  if (buffer[end - 1] == endOfFileMark && position > dataBeyond) {
    std::size_t run = end;
    while (run > 0 && buffer[run - 1] == endOfFileMark) --run;
    if (onlyMarksFrom(position)) {
      end = run;
      exhausted = true;
    }
  }
  return begin < end;
}

// A file emptied and written anew, or written over, while it was read
// (a log rotated by copying and emptying it, an editor saving in place)
// no longer holds the bytes read last where they were: what a read would
// take from there now is the middle of some other line.
void Channels::TextFile::checkSeam() {
  char seam[seamSize];
  const std::int64_t at = position - static_cast<std::int64_t>(lastBytes.size());
  const HostResult<std::size_t> read = fs.readAt(handle, at, seam, lastBytes.size());
  if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), context(read.errnoValue));
  if (std::string_view(seam, read.value) == lastBytes) return;
  ErrorContext changed = context();
  changed.advice =
      "emptied or written over while this run read it; left as it is, and this run "
      "stops";
  raiseError(ErrorNumber::permissionDenied, changed);
}

bool Channels::TextFile::onlyMarksFrom(std::int64_t from) {
  char ahead[scanSize];
  for (std::int64_t at = from;;) {
    const HostResult<std::size_t> read = fs.readAt(handle, at, ahead, sizeof ahead);
    if (!read.ok()) raiseError(readErrorNumber(read.errnoValue), context(read.errnoValue));
    if (read.value == 0) return true;
    for (std::size_t i = 0; i < read.value; ++i) {
      if (ahead[i] != endOfFileMark) {
        dataBeyond = at + static_cast<std::int64_t>(i);
        return false;
      }
    }
    at += static_cast<std::int64_t>(read.value);
  }
}

std::optional<Channels::PendingFailure> Channels::TextFile::flush() {
  const std::size_t held = end;
  end = 0;
  if (cutPending) {
    const HostResult<void> cut = fs.truncate(handle, position);
    if (!cut.ok()) return PendingFailure{writeErrorNumber(cut.errnoValue), cut.errnoValue};
    cutPending = false;
  }
  if (held == 0) return std::nullopt;
  const HostResult<std::size_t> written = fs.writeAt(handle, position, buffer.get(), held);
  if (!written.ok()) {
    return PendingFailure{writeErrorNumber(written.errnoValue), written.errnoValue};
  }
  position += static_cast<std::int64_t>(written.value);
  if (written.value < held) return PendingFailure{ErrorNumber::diskFull};
  return std::nullopt;
}

std::optional<Channels::PendingFailure> Channels::TextFile::flushForClose() {
  if (mode == ChannelMode::input) return std::nullopt;
  if (end == 0 && mode == ChannelMode::append) return std::nullopt;
  return flush();
}

std::optional<Channels::PendingFailure> Channels::TextFile::closeHandle() {
  const HostResult<void> closed = fs.close(handle);
  handle = HostHandle();
  if (closed.ok()) return std::nullopt;
  return PendingFailure{writeErrorNumber(closed.errnoValue), closed.errnoValue};
}

}  // namespace tagsmith
