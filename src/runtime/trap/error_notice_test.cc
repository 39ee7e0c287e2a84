#include "runtime/trap/error_notice.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tagsmith {
namespace {

TEST(ErrorNoticeTest, NamesTheFileByBothNamesWithTheSystemsReasonOrTheProgramsText) {
  const struct {
    ErrorContext context;
    ErrorNumber number;
    const char* notice;
  } cases[] = {
      {{"D:\\FILES\\UP\\FILES.BBS", "/srv/bbs/files/up/files.bbs", EACCES},
       ErrorNumber::permissionDenied,
       "tagsmith: D:\\FILES\\UP\\FILES.BBS (/srv/bbs/files/up/files.bbs): Permission denied\n"},
      {{"C:\\BBS\\UL.LOG", "/srv/bbs/ul.log", ENOSPC},
       ErrorNumber::diskFull,
       "tagsmith: C:\\BBS\\UL.LOG (/srv/bbs/ul.log): No space left on device\n"},
      {{"D:\\GONE\\FILES.BBS", "", 0},
       ErrorNumber::pathNotFound,
       "tagsmith: D:\\GONE\\FILES.BBS: Path not found\n"},
      {{"", "/srv/bbs/tgs.log", EIO},
       ErrorNumber::deviceIoError,
       "tagsmith: /srv/bbs/tgs.log: Input/output error\n"},
      {{}, ErrorNumber::badFileNameOrNumber, ""},
      // A short write is a full disk too, and reads the same as ENOSPC.
      {{"C:\\BBS\\TGS.LOG", "/srv/bbs/tgs.log", 0},
       ErrorNumber::diskFull,
       "tagsmith: C:\\BBS\\TGS.LOG (/srv/bbs/tgs.log): No space left on device\n"},
      {{"D:\\UP\\FILES.BBS", "/srv/bbs/up/files.bbs", 0, "the file is read-only (mode 0444)"},
       ErrorNumber::pathFileAccessError,
       "tagsmith: D:\\UP\\FILES.BBS (/srv/bbs/up/files.bbs): Path/File access error: the file "
       "is read-only (mode 0444)\n"},
  };
  for (const auto& c : cases) {
    Notices notices;
    noteError(notices, RunError{c.number, {}, c.context});
    EXPECT_EQ(notices.text(), c.notice);
  }
}

}  // namespace
}  // namespace tagsmith
