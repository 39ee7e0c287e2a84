// The rename a statement is running, for the error handler to tell a file
// list's replacement from the log's installation.
//
// The handler runs inside the statement's call, in the trap's catch, after
// the statement's own callable has unwound; so the state is held by a scope
// around the whole `statement` call, never set inside the callable.
#pragma once

namespace tagsmith {

enum class PendingRename {
  none,
  // The new file list taking the old one's name: its "File already exists"
  // is recovered from by deleting the old list.
  fileList,
  // The temporary log taking the upload log's name: its "File already
  // exists" (the board started a new upload log meanwhile) is noted and
  // the run goes on.  It must never delete a file list.
  log,
};

class PendingRenameScope {
 public:
  PendingRenameScope(PendingRename& state, PendingRename rename) : state_(state) {
    state_ = rename;
  }
  ~PendingRenameScope() { state_ = PendingRename::none; }
  PendingRenameScope(const PendingRenameScope&) = delete;
  PendingRenameScope& operator=(const PendingRenameScope&) = delete;

 private:
  PendingRename& state_;
};

}  // namespace tagsmith
