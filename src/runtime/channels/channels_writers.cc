// Holding other writers off a file that is about to be deleted, and
// deleting it while it is still read.
#include "runtime/channels/channel_file.h"
#include "runtime/channels/channels.h"

namespace tagsmith {

// Only a look at the host may keep the run waiting: a hold kept already
// answers without one.
bool Channels::noWriterHasItOpen(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  if (!file.writers.held()) aboutToWait();
  return file.writers.noWriterHasItOpen(file.context(), notices_);
}

bool Channels::holdOffWriters(ChannelNumber channel, const WriterWait& wait) {
  TextFile& file = inputFile(channel);
  if (!file.writers.held()) aboutToWait();
  return file.writers.holdOff(wait, file.context(), notices_);
}

bool Channels::writerWaiting(ChannelNumber channel) {
  const TextFile& file = inputFile(channel);
  return file.writers.writerWaiting(file.context());
}

void Channels::letWritersIn(ChannelNumber channel) {
  TextFile& file = inputFile(channel);
  file.writers.letIn(file.context());
}

// The file is the one the channel opened, under the name it was opened
// by: no lookup is made again.
void Channels::deleteOpenFile(ChannelNumber channel) {
  const TextFile& file = inputFile(channel);
  aboutToWait();
  removeHostFile(file.fullName, file.hostPath, fs_.status(file.hostPath), false);
}

void Channels::dropOpenFile(ChannelNumber channel) {
  const TextFile& file = inputFile(channel);
  aboutToWait();
  removeHostFile(file.fullName, file.hostPath, fs_.status(file.hostPath), true);
}

}  // namespace tagsmith
