#include "runtime/channels/channel_file.h"

#include <cstring>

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
  // The mark ends the data for good: nothing behind it is delivered, and no
  // further block is read, even if the file grows.
  if (const void* mark = std::memchr(buffer, endOfFileMark, end)) {
    end = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer);
    exhausted = true;
  }
  return begin < end;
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
