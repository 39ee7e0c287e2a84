// The board shim (board_writes_shim.cc) preloaded into the real program:
// the board's drives, and the shim's settings that say what the board, the
// sysop or a kill does, and when.
#pragma once

#include <utility>

#include "program_runner.h"

namespace tagsmith::testing {

inline Environment withBoardShim(const Board& board, const Environment& shim) {
  Environment environment{{"TAGSMITH_DRIVE_C", board.root().string()},
                          {"TAGSMITH_DRIVE_D", board.path("d").string()},
                          {"LD_PRELOAD", TAGSMITH_BOARD_SHIM}};
  environment.insert(environment.end(), shim.begin(), shim.end());
  return environment;
}

// A run killed by SIGKILL right after it has deleted a files.bbs.
inline const Environment killedAfterTheListDeletion{{"BOARD_SHIM_KILL_AFTER_UNLINK", "1"}};
// The same on a disk that keeps no user attributes: the replacement's
// record has a file of its own.
inline const Environment killedAfterTheListDeletionWithoutNotes{
    {"BOARD_SHIM_KILL_AFTER_UNLINK", "1"}, {"BOARD_SHIM_NO_NOTES", "1"}};

}  // namespace tagsmith::testing
