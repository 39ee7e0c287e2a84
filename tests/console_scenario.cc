#include "console_scenario.h"

#include <string>

namespace tagsmith {

void drawScenario(Console& console) {
  console.clearScreen();
  console.setForeground(ColourNumber{9});
  console.printLine(Text::fromBytes("   " + std::string(74, '=')));
  console.setForeground(ColourNumber{15});
  console.printLine("                    The title line, bright white");
  console.setForeground(ColourNumber{28});
  console.printLine("    blinking light red");
  console.setForeground(ColourNumber{14});
  console.printText("hostile: ");
  static constexpr char hostile[] =
      "\x1b[2J\x1b[31mX\x1b]0;title\a\x9b"
      "1m\x08\x7f\x00 end\x1b";
  console.printLine(Text::fromBytes(std::string_view(hostile, sizeof hostile - 1)));
  std::string glyphs;
  for (int byte = 128; byte <= 255; ++byte) glyphs.push_back(static_cast<char>(byte));
  for (const int byte :
       {1, 2, 3, 4, 5, 6, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 127}) {
    glyphs.push_back(static_cast<char>(byte));
  }
  console.setForeground(ColourNumber{7});
  console.printLine(Text::fromBytes(glyphs));

  console.setTextWindow(9, 24);
  for (int line = 0; line < 30; ++line) {
    console.setForeground(ColourNumber{1 + line % 15});
    console.printLine(Text::fromBytes("progress line " + std::to_string(line) + "\tafter a tab"));
  }
  console.setForeground(ColourNumber{12});
  for (int dot = 0; dot < 100; ++dot) console.printText(".");
  console.printText(
      Text::fromBytes("\x1c\x1c"
                      "R\x1e"
                      "U\x1d\x1d"
                      "L"));
  console.setForeground(ColourNumber{10});
  console.moveCursor(25, 10);
  console.printText("the bottom line");
  console.setForeground(ColourNumber{15});
  console.moveCursor(12, 24);
  console.printLine("Processing Ul.log for new files");
}

}  // namespace tagsmith
