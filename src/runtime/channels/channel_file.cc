#include "runtime/channels/channel_file.h"

#include "runtime/base/run_error.h"

namespace tagsmith {

Channels::TextFile::~TextFile() {
  if (handle >= 0) (void)fs.close(handle);
}

bool Channels::TextFile::readBlock() {
  if (exhausted) return false;
  const HostResult read = fs.readAt(handle, position, buffer, blockSize);
  if (!read.ok()) raiseError(readErrorNumber(read.error));
  begin = 0;
  end = static_cast<std::size_t>(read.value);
  position += read.value;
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

bool Channels::TextFile::onlyMarksFrom(std::int64_t from) {
  char ahead[scanSize];
  for (std::int64_t at = from;;) {
    const HostResult read = fs.readAt(handle, at, ahead, sizeof ahead);
    if (!read.ok()) raiseError(readErrorNumber(read.error));
    if (read.value == 0) return true;
    for (std::int64_t i = 0; i < read.value; ++i) {
      if (ahead[i] != endOfFileMark) {
        dataBeyond = at + i;
        return false;
      }
    }
    at += read.value;
  }
}

int Channels::TextFile::flush() {
  const std::size_t held = end;
  end = 0;
  if (cutPending) {
    const HostResult cut = fs.truncate(handle, position);
    if (!cut.ok()) return writeErrorNumber(cut.error);
    cutPending = false;
  }
  if (held == 0) return 0;
  const HostResult written = fs.writeAt(handle, position, buffer, held);
  if (!written.ok()) return writeErrorNumber(written.error);
  position += written.value;
  return static_cast<std::size_t>(written.value) < held ? err::diskFull : 0;
}

int Channels::TextFile::flushForClose() {
  if (mode == ChannelMode::input) return 0;
  if (end == 0 && mode == ChannelMode::append) return 0;
  return flush();
}

int Channels::TextFile::closeHandle() {
  const HostResult closed = fs.close(handle);
  handle = -1;
  return closed.ok() ? 0 : writeErrorNumber(closed.error);
}

}  // namespace tagsmith
