#include "runtime/names/resolution_memo.h"

#include <algorithm>

namespace tagsmith {

ResolvedName ResolutionMemo::resolve(std::string_view name) {
  const std::size_t held = std::min(used_, kept_.size());
  if (drives_ == keptFor_) {
    for (std::size_t i = 0; i < held; ++i) {
      if (kept_[i].name == name) return kept_[i].resolved;
    }
  } else {
    keptFor_ = drives_;
    used_ = 0;
  }
  // A name that does not resolve raises here, and nothing is kept of it.
  ResolvedName resolved = resolveFileName(name, drives_);
  Kept& slot = kept_[used_++ % kept_.size()];
  slot.name.assign(name);
  slot.resolved = resolved;
  return resolved;
}

}  // namespace tagsmith
