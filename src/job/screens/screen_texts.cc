#include "job/screens/screen_texts.h"

#include "job/vocabulary.h"

namespace tagsmith {

using colour::brightWhite;
using colour::lightBlue;
using colour::lightRed;
using colour::white;

const std::array<ScreenRow, 8> bannerRows = {{
    {"   ==========================================================================", lightBlue},
    {"      TAGSMITH - Names the Uploader of Every New File on Your Maximus BBS      ",
     brightWhite},
    {"                      A Feature for your Files.BBS Directories               ", white},
    {"             Add user names to the files they upload in your Files.BBS       ", white},
    {"                   Brought to you by the TAGSMITH project                    ", white},
    {"                   Written in 2026 by the TAGSMITH authors                   ", white},
    {"       The LORD is my light and my salvation; whom shall I fear? Ps. 27:1    ", lightRed},
    {"   ==========================================================================", lightBlue},
}};

const std::array<ScreenRow, 11> closingNoticeRows = {{
    {"    =========================================================================", lightBlue},
    {"     HAVE YOU THANKED THE LORD TODAY FOR THE BLESSINGS HE HAS GIVEN TO YOU?  ", brightWhite},
    {"    -------------------------------------------------------------------------", lightRed},
    {"    Thank you for using TAGSMITH.  May God bless you, your callers and all", white},
    {"    the files they share with one another, and may His peace rest upon your  ", white},
    {"    board and on everyone who calls it. Give thanks to Him in all things.", white},
    {"    -------------------------------------------------------------------------", lightRed},
    {"              THE LORD IS MY SHEPHERD; I SHALL NOT WANT. (PS 23:1)           ", brightWhite},
    {"    =========================================================================", lightBlue},
    {"", lightBlue},
    promptRow,
}};

// The DOS screen code centred in floating point, and its conversion to a
// whole column sent a half to the even neighbour; we keep that rounding.
// Twice the column is always whole, so no floating point is needed.
int centredColumn(const Text& text) {
  const int twice = 80 - textLength(text);
  if (twice % 2 == 0) return twice / 2;
  const int below = (twice - 1) / 2;
  return below % 2 == 0 ? below : below + 1;
}

}  // namespace tagsmith
