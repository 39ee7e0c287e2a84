#include "job/pass/pending_rename.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/trap_fixture.h"

namespace tagsmith {
namespace {

// The handler runs after the statement's callable has unwound, so the
// state must still hold there, and be gone after the statement however it
// ended.
TEST(PendingRenameTest, HoldsForTheHandlerAndEndsWithTheStatement) {
  for (const bool resumeFailing : {false, true}) {
    SCOPED_TRACE(resumeFailing ? "resumed at the statement" : "resumed after it");
    TrapHost host;
    PendingRename state = PendingRename::none;
    std::vector<PendingRename> seen;
    int tries = 0;
    host.trap.installTrap([&] {
      seen.push_back(state);
      if (resumeFailing) host.trap.resumeFailing();
      host.trap.resumeNext();
    });
    {
      const PendingRenameScope renaming(state, PendingRename::log);
      host.trap.statement([&] {
        if (++tries == 1) raiseError(ErrorNumber::fileAlreadyExists);
      });
    }
    EXPECT_EQ(seen, std::vector<PendingRename>{PendingRename::log});
    EXPECT_EQ(tries, resumeFailing ? 2 : 1);
    EXPECT_EQ(state, PendingRename::none);
  }
}

}  // namespace
}  // namespace tagsmith
