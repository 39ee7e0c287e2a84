// RunEvents: what a run nobody watches (--batch) writes in place of its
// screen, one plain line per event, for a log file or the journal:
//
//   tagged NEW.ZIP in /srv/bbs/files/up/files.bbs: Uploader: Ann on Dec-21-26
//   no entry for OLD.ZIP in /srv/bbs/files/up/files.bbs
//   left line 4 for the next run: Path not found
//   stopped: Path not found in line 0 of module TAGSMITH at address 1A2B:0042
//   ended: 6 log lines read, 2 uploads tagged, 1 left, 1 list rewritten, 0.04 seconds
//
// Each line ends with LF alone and holds no control byte: the names come
// from the board and are escaped as for standard error.  The job tells
// what happens where it happens; a run with no writer (one that draws its
// screen) tells nothing and asks the disk nothing more.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "job/pass/upload_record.h"
#include "runtime/channels/channels.h"
#include "runtime/console/clock.h"

namespace tagsmith {

class RunEvents {
 public:
  using Writer = std::function<void(std::string_view line)>;

  // Without `write` every call does nothing.  The seconds of the summary
  // are counted on `clock` from here.
  RunEvents(Writer write, Channels& channels, Clock& clock);

  // The upload's list was replaced with its entry tagged.  Asks the
  // channels for the host path of `list`: called as a statement of the job.
  void uploadTagged(const UploadRecord& record, const PlacedName& list);
  // The upload's list had no entry for it and was left as it was.
  void listWithoutEntry(const UploadRecord& record, const PlacedName& list);
  // The fatal report, as the screen shows it (without its line ends).
  void stopped(std::string_view report);
  // A log line left for the next run (--keep-going), and why.
  void lineLeft(int lineNumber, std::string_view reason);
  // The last line: `linesRead` log lines read by the pass, `linesLeft` of
  // them left for the next run.
  void summary(int linesRead, int linesLeft);

 private:
  void write(const std::string& line);

  Writer write_;
  Channels& channels_;
  Clock& clock_;
  Clock::Duration start_;
  int tagged_ = 0;
  std::set<std::string> listsRewritten_;
};

}  // namespace tagsmith
