// The drawing the terminal tests look at: every kind of thing the console
// puts on a screen (colours, blinking, every glyph, hostile bytes, a
// scrolled window, wrapped dots, cursor-movement bytes, the bottom line).
// The probe draws it on a real terminal; the tests draw it on a TestDisplay
// to know what the terminal must show.
#pragma once

#include "runtime/console/console.h"

namespace tagsmith {

void drawScenario(Console& console);

}  // namespace tagsmith
