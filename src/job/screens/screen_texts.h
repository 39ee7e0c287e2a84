// The fixed texts of the opening and closing screens, with their colours.
//
// Every banner and notice row is printed from column 1 and keeps its exact
// length, blanks included: the closing notice is printed over the banner
// without clearing it, so where a notice row is shorter than the banner
// row beneath it (rows 2, 4 and 6) the banner row holds only blanks beyond
// the notice row's end.
#pragma once

#include <array>

#include "job/vocabulary.h"
#include "runtime/base/text.h"

namespace tagsmith {

struct ScreenRow {
  const char* text;
  ColourNumber colour;
};

// Rows 1 to 8 of the screen for the whole run.
extern const std::array<ScreenRow, 8> bannerRows;

// Rows 1 to 11 of the last screen.  Rows 10 (empty) and 11 (the prompt)
// show in the colour row 9 set; no colour is set for them.
extern const std::array<ScreenRow, 11> closingNoticeRows;

inline constexpr ScreenRow firingUpRow{"    Firing up TAGSMITH... please wait...",
                                       colour::brightWhite};
inline constexpr ScreenRow processingRow{"Processing Ul.log for new files", colour::brightWhite};
inline constexpr ScreenRow shuttingDownRow{"    Shutting down TAGSMITH... please wait...",
                                           colour::brightWhite};
inline constexpr ScreenRow promptRow{"Press any key or wait 10 seconds to continue...",
                                     colour::lightBlue};

// The column at which `text` stands centred on an 80-column row:
// 40 - textLength / 2, a half going to the even neighbour, so the
// 31-character processing message starts in column 24, not 25.
[[nodiscard]] int centredColumn(const Text& text);

}  // namespace tagsmith
