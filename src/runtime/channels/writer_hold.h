// WriterHold: other processes kept from writing one file that a channel
// reads, so that once the run deletes it nothing can reach it unseen.
//
// The hold is the host's lease on the reading handle, kept by the channel's
// file: it lasts until the writers are let in or the handle is closed, so
// it never outlives the channel.  While it holds, a process that opens the
// file for writing waits; the run lets it in and holds again once it is
// done.  Where the host cannot hold writers off (a file system without
// leases, a file of another user) the run goes on without, and the sysop
// is told once per directory or file what may be lost.
#pragma once

#include <chrono>
#include <string>

#include "runtime/base/notices.h"
#include "runtime/base/run_error.h"
#include "runtime/fs/host_fs.h"

namespace tagsmith {

class WriterHold {
 public:
  // For the file open through `file`.  Each call is given what its errors
  // and notices name the file by (`named`, its errno left out).
  WriterHold(HostFileSystem& fs, HostHandle file) : fs_(fs), file_(file) {}

  // Writers are held off since holdOff, until they are let in.
  [[nodiscard]] bool held() const { return held_; }

  // Waits while another open of the file may write, up to `patience`, then
  // holds every new open for writing back; held already, it stays held
  // with no host call.  70 when another process keeps it open for writing
  // beyond what the host waits, with a notice.  False where the host
  // cannot hold writers off; 75 for any other failure.
  [[nodiscard]] bool holdOff(const WriterWait& wait, const ErrorContext& named, Notices& notices);
  // Whether no other process has the file open for writing, looked at once
  // without waiting and let go at once.  False too where the host cannot
  // tell, told as for holdOff; 75 for any other failure.
  [[nodiscard]] bool noWriterHasItOpen(const ErrorContext& named, Notices& notices);
  // Held: whether an open for writing waits since (75 when the host cannot
  // tell).
  [[nodiscard]] bool writerWaiting(const ErrorContext& named) const;
  // A waiting writer goes ahead (75 on failure).
  void letIn(const ErrorContext& named);

 private:
  // Where the host cannot hold writers off the file: tells the sysop, once
  // per directory or file, and true.
  static bool tellUnheld(const std::string& hostPath, int errnoValue, Notices& notices);

  HostFileSystem& fs_;
  HostHandle file_;
  bool held_ = false;
};

}  // namespace tagsmith
