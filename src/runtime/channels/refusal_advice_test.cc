#include "runtime/channels/refusal_advice.h"

#include <gtest/gtest.h>

#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

// The board's user is 1001; root owns whatever is not the board's.
TEST(RefusalAdviceTest, NamesTheFirstThatLacksARightAndWhose) {
  const struct {
    const char* what;
    std::uint32_t listMode;
    std::uint32_t areaMode;
    HostId areaOwner;
    const char* path;
    const char* advice;
  } cases[] = {
      {"a list the user may not read", 0200, 0755, 1001, "/bbs/up/files.bbs",
       "user 1001, whom this run acts as, has no read right on the file /bbs/up/files.bbs "
       "(owner user 1001, group 100, mode 0200)"},
      {"a new list in an area root owns", 0644, 0755, 0, "/bbs/up/filesa.bbs",
       "user 1001, whom this run acts as, has no write right in the directory /bbs/up (owner "
       "user 0, group 100, mode 0755)"},
      {"an area the user may not enter", 0644, 0700, 0, "/bbs/up",
       "user 1001, whom this run acts as, has no read or search right in the directory /bbs/up "
       "(owner user 0, group 100, mode 0700)"},
      {"an area whose group may write", 0644, 0775, 0, "/bbs/up/filesa.bbs",
       "this run acts as user 1001; the directory /bbs/up (owner user 0, group 100, mode 0775)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.makeDirectory("/bbs/up");
    fs.putFile("/bbs/up/files.bbs", "A.ZIP  An archive\r\n");
    fs.setAttributes("/", 0, 0, 0755);
    fs.setAttributes("/bbs", 1001, 100, 0755);
    fs.setAttributes("/bbs/up", c.areaOwner, 100, c.areaMode);
    fs.setAttributes("/bbs/up/files.bbs", 1001, 100, c.listMode);
    fs.runAs(1001, {100});
    fs.startProgram();
    EXPECT_EQ(missingRightAdvice(fs, c.path), c.advice);
    fs.endProgram();
  }
}

TEST(RefusalAdviceTest, ReadOnlyGivesTheMode) {
  EXPECT_EQ(readOnlyAdvice(0100444), "the file is read-only (mode 0444)");
}

}  // namespace
}  // namespace tagsmith
