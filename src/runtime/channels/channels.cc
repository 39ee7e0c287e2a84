// The channel table: looking up, closing and syncing channels.
#include "runtime/channels/channels.h"

#include "runtime/base/run_error.h"
#include "runtime/channels/channel_file.h"

namespace tagsmith {

Channels::Channels(HostFileSystem& fs, const DriveTable& drives) : fs_(fs), paths_(fs, drives) {}

Channels::~Channels() = default;

bool Channels::isOpen(int channel) const {
  return channel >= 1 && channel <= count && table_[static_cast<std::size_t>(channel)];
}

void Channels::refuseIfOpen(const std::string& fullName) const {
  for (const auto& file : table_) {
    if (file && file->fullName == fullName) raiseError(err::fileAlreadyOpen);
  }
}

void Channels::failWrite(int channel, int number) {
  if (number == err::diskFull) {
    // What the host did write stays; the channel is given up, and its
    // handle closed with it.
    table_[static_cast<std::size_t>(channel)].reset();
  }
  raiseError(number);
}

void Channels::closeChannel(int channel) {
  if (!isOpen(channel)) return;
  // Taken out of the table first: the channel is free whatever fails below.
  std::unique_ptr<TextFile> file = std::move(table_[static_cast<std::size_t>(channel)]);
  const int flushed = file->flushForClose();
  const int closed = file->closeHandle();
  if (flushed != 0) raiseError(flushed);
  if (closed != 0) raiseError(closed);
}

void Channels::closeAllChannels() {
  for (int channel = 1; channel <= count; ++channel) closeChannel(channel);
}

void Channels::syncChannel(int channel) {
  TextFile& file = openFile(channel, err::badFileNameOrNumber);
  if (const int failed = file.flushForClose()) failWrite(channel, failed);
  if (!fs_.sync(file.handle).ok()) raiseError(err::deviceIoError);
}

void Channels::syncDirectoryOf(const Text& name) {
  const ResolvedName resolved = resolveFileName(name.bytes(), paths_.drives());
  const HostLocation where = paths_.locate(resolved.fullName);
  if (where.error != 0) raiseError(where.error);
  if (!fs_.syncDirectory(where.directory).ok()) raiseError(err::deviceIoError);
}

}  // namespace tagsmith
