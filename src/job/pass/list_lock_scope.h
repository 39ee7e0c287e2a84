// ListLockScope: the lock of the directory a log line's list is replaced
// in, held for the span of that line.
//
// The copy takes the lock once it knows where the list lies (at its link
// end, for a list that is a link) and keeps it in the line's replacement;
// the scope lets it go when the line is done, however it ends: replaced,
// left as it was, or left for the next run once what the line had begun
// there is undone.  A run that ends with a fatal report has let go of
// every lock already.
#pragma once

#include "job/job.h"

namespace tagsmith {

class ListLockScope {
 public:
  explicit ListLockScope(Job& job) : job_(job) {}
  ~ListLockScope() { job_.replacement.lock.reset(); }
  ListLockScope(const ListLockScope&) = delete;
  ListLockScope& operator=(const ListLockScope&) = delete;

 private:
  Job& job_;
};

}  // namespace tagsmith
