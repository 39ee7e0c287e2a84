#include "runtime/base/notices.h"

#include <gtest/gtest.h>

namespace tagsmith {
namespace {

TEST(NoticesTest, EachNoticeIsOneLineNamingItsSubjectWithControlBytesEscaped) {
  Notices notices;
  EXPECT_EQ(notices.text(), "");
  notices.add("/srv/bbs/up/files.bbs", "no entry for NEW.ZIP");
  // The newline inside the subject comes out as \x0a, so a file name cannot break one notice into
  // two lines.
  notices.add("/srv/bbs/\x1b[2Jevil\nname", "line 3: Bad\x7f");
  EXPECT_EQ(notices.text(),
            "tagsmith: /srv/bbs/up/files.bbs: no entry for NEW.ZIP\n"
            "tagsmith: /srv/bbs/\\x1b[2Jevil\\x0aname: line 3: Bad\\x7f\n");
}

TEST(NoticesTest, OnlyPrintableUtf8ReachesTheTerminalAsItIs) {
  const struct {
    // The NUL case gives its length, 4, because a view made from a plain literal would stop before
    // the NUL. The C1 case is split into two literals because \x9b2 would be read as one longer
    // hex escape.
    std::string_view bytes;
    std::string_view shown;
  } cases[] = {
      {"D:\\FILES\\UP\\files.bbs", "D:\\FILES\\UP\\files.bbs"},
      {"J\xc3\xbcrgen \xe2\x82\xac \xf0\x9f\x98\x80",
       "J\xc3\xbcrgen \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"tab\there\r", "tab\\x09here\\x0d"},
      {std::string_view("nul\0", 4), "nul\\x00"},
      {"cp437 \x81\x84", "cp437 \\x81\\x84"},
      {"latin-1 M\xfcller", "latin-1 M\\xfcller"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"past U+10FFFF \xf4\x90\x80\x80", "past U+10FFFF \\xf4\\x90\\x80\\x80"},
      {"C1 CSI \xc2\x9b"
       "2J",
       "C1 CSI \\xc2\\x9b2J"},
      {"no-break\xc2\xa0space", "no-break\xc2\xa0space"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapedForTerminal(c.bytes), c.shown) << c.bytes;
}

// What holds of a whole directory is told once however often it is met;
// the same words of another place, and plain notices, each time.
TEST(NoticesTest, AddOnceTellsEachNoticeOnce) {
  Notices notices;
  notices.addOnce("/srv/bbs", "no locks");
  notices.add("/srv/bbs", "no entry");
  notices.addOnce("/srv/bbs", "no locks");
  notices.addOnce("/srv/bbs/up", "no locks");
  notices.add("/srv/bbs", "no entry");
  EXPECT_EQ(notices.text(),
            "tagsmith: /srv/bbs: no locks\n"
            "tagsmith: /srv/bbs: no entry\n"
            "tagsmith: /srv/bbs/up: no locks\n"
            "tagsmith: /srv/bbs: no entry\n");
}

}  // namespace
}  // namespace tagsmith
