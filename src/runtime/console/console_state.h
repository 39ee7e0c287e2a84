// ConsoleState: the text screen as a pure model, 25 rows of 80 cells.
//
// It holds the cells, the cursor (column 81 is the past-the-end column), the
// text window, the current colours and, when standard output is not the
// screen, the output column.  Every rule of the console lives here: the fit
// rule, the byte-wise printing with wrap and scroll, the control bytes, the
// window and cursor limits and the redirected byte stream.  It draws nothing
// and knows no terminal; what an operation changed is collected for the
// Display in a ScreenChanges, taken after each operation.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// A text colour as the job names it: 0 to 15 are the sixteen text colours
// in the old PC order (1 blue, 4 red, 7 light grey, 15 bright white); 16 to
// 31 are the same, blinking.  Any number can be named, and setForeground
// refuses one the screen does not show.  Made only on purpose, so that a
// count, a row or a channel number never passes for a colour.
class ColourNumber {
 public:
  constexpr explicit ColourNumber(int number) : number_(number) {}
  [[nodiscard]] constexpr int number() const { return number_; }
  [[nodiscard]] constexpr bool onScreen() const { return number_ >= 0 && number_ <= 31; }
  // The colour without its blinking, 0 to 15, as a cell keeps it.
  [[nodiscard]] constexpr ColourNumber steady() const { return ColourNumber(number_ & 15); }
  [[nodiscard]] constexpr bool blinks() const { return number_ > 15; }
  friend constexpr bool operator==(ColourNumber, ColourNumber) = default;

 private:
  int number_;
};

struct Cell {
  unsigned char byte = ' ';
  ColourNumber foreground{7};  // 0 to 15, the blinking apart
  ColourNumber background{0};
  bool blink = false;
  // Still whatever the screen held when the program started.  A terminal
  // cannot be read back, so the model claims nothing about such a cell and
  // it is never drawn.
  bool asFound = true;

  bool looksLike(const Cell& other) const {
    return byte == other.byte && foreground == other.foreground && background == other.background &&
           blink == other.blink;
  }
};

// Where standard output goes: the screen itself, or a file or pipe.
enum class ConsoleOutput { screen, redirected };

// What one operation did, for the Display to show.
struct ScreenChanges {
  struct Scroll {
    int top = 0;
    int bottom = 0;
    int count = 0;  // lines moved up, in a row
  };
  std::vector<Scroll> scrolls;   // in the order they happened
  std::bitset<screenRows> rows;  // bit row-1 set: some cell of the row changed
  int bells = 0;                 // on the screen only
  bool cleared = false;          // clearScreen ran
  std::string stream;            // bytes for redirected standard output
};

class ConsoleState {
 public:
  explicit ConsoleState(ConsoleOutput output);

  // Each raises error 5 on a bad argument and then changes nothing.
  void setForeground(ColourNumber colour);
  void moveCursor(int row, int column);
  void setTextWindow(int top, int bottom);

  void print(std::string_view bytes, bool withLineEnd);
  void clearScreen();
  void resetTextWindow();
  void beep();

  // Rows and columns count from 1.
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int windowTop() const { return top_; }
  int windowBottom() const { return bottom_; }

  [[nodiscard]] ScreenChanges takeChanges();

 private:
  // The printing rules, in console_printing.cc.
  void printOnScreen(std::string_view bytes);
  void printRedirected(std::string_view bytes, bool withLineEnd);
  void actOnControl(unsigned char byte);
  void putPrintable(unsigned char byte);
  void lineEnd();
  // A cell that shows `byte` in the current colours.
  Cell inCurrentColours(unsigned char byte) const;

  void scrollWindow();
  void blankRow(int row);
  bool inWindow() const { return row_ >= top_ && row_ <= bottom_; }

  ConsoleOutput output_;
  Cell cells_[screenRows][screenColumns];
  int row_ = 1;
  int column_ = 1;
  int top_ = 1;
  int bottom_ = screenRows - 1;
  ColourNumber foreground_{7};
  ColourNumber background_{0};
  int outputColumn_ = 1;
  ScreenChanges changes_;
};

}  // namespace tagsmith
