// ResolutionMemo: the last few names resolved against one drive table,
// kept with their resolutions.
//
// A run resolves the same few names over and over: each upload's list, its
// new list and its record some twenty times between them, one resolution
// costing thousands of instructions.  Resolution is a pure function of the
// name and the table, so an answer kept is the answer, for as long as the
// table is as it was when it was kept.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/names/dos_names.h"
#include "runtime/names/drive_table.h"

namespace tagsmith {

class ResolutionMemo {
 public:
  // The table must outlive the memo; it may change meanwhile.
  explicit ResolutionMemo(const DriveTable& drives) : drives_(drives), keptFor_(drives) {}

  // resolveFileName(name, drives), raising as it does.
  [[nodiscard]] ResolvedName resolve(std::string_view name);

 private:
  struct Kept {
    std::string name;
    ResolvedName resolved;
  };

  const DriveTable& drives_;
  // The table as the kept answers were resolved against.
  DriveTable keptFor_;
  // As many as one upload's names, used in turn: the oldest goes first.
  std::array<Kept, 4> kept_;
  std::size_t used_ = 0;
};

}  // namespace tagsmith
