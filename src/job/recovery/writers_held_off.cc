#include "job/recovery/writers_held_off.h"

#include "job/vocabulary.h"

namespace tagsmith {
namespace {

// Lets each writer that waits to open the file in, holds the file again
// once it is done, and carries what it wrote, until none waits.
void carryWaitingWriters(Job& job, ChannelNumber channel, bool& held, FunctionRef<void()> carry) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  while (held && run.condition([&] { return channels.writerWaiting(channel); })) {
    run.statement([&] { channels.letWritersIn(channel); });
    held = run.condition([&] { return channels.holdOffWriters(channel, writers::wait); });
    carry();
  }
}

}  // namespace

void removeWithWritersHeldOff(Job& job, ChannelNumber channel, Removal removal,
                              FunctionRef<void()> carry) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  bool held = run.condition([&] { return channels.holdOffWriters(channel, writers::wait); });
  carry();
  carryWaitingWriters(job, channel, held, carry);
  run.statement([&] {
    if (removal == Removal::deleted) {
      channels.deleteOpenFile(channel);
    } else {
      channels.dropOpenFile(channel);
    }
  });
  carryWaitingWriters(job, channel, held, carry);
  run.statement([&] { channels.closeChannel(channel); });
}

}  // namespace tagsmith
