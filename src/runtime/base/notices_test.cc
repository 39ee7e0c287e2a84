#include "runtime/base/notices.h"

#include <gtest/gtest.h>

namespace tagsmith {
namespace {

TEST(NoticesTest, EachNoticeIsOneLineNamingItsSubjectWithControlBytesEscaped) {
  Notices notices;
  EXPECT_EQ(notices.text(), "");
  notices.add("/srv/bbs/up/files.bbs", "no entry for NEW.ZIP");
  notices.add("/srv/bbs/\x1b[2Jevil\nname", "line 3: Bad\x7f");
  EXPECT_EQ(notices.text(),
            "tagsmith: /srv/bbs/up/files.bbs: no entry for NEW.ZIP\n"
            "tagsmith: /srv/bbs/\\x1b[2Jevil\\x0aname: line 3: Bad\\x7f\n");
}

}  // namespace
}  // namespace tagsmith
