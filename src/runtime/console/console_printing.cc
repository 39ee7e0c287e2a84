// The printing rules of ConsoleState: the fit rule, byte-wise writing with
// the past-the-end column, line ends that scroll only the text window, the
// control bytes, and the byte stream written when output is redirected.
#include "runtime/console/console_state.h"

namespace tagsmith {
namespace {

constexpr unsigned char bell = 7;
constexpr unsigned char tab = 9;
constexpr unsigned char lineFeed = 10;
constexpr unsigned char home = 11;
constexpr unsigned char formFeed = 12;
constexpr unsigned char carriageReturn = 13;
constexpr unsigned char right = 28;
constexpr unsigned char left = 29;
constexpr unsigned char up = 30;
constexpr unsigned char down = 31;

// A text longer than the room left on the row starts on a fresh row, unless
// the cursor already stands at the start of one.
bool needsFreshRow(std::string_view bytes, int column) {
  const auto room =
      static_cast<std::size_t>(column > screenColumns ? 0 : screenColumns - column + 1);
  return bytes.size() > room && column != 1;
}

// Bytes that act instead of being shown when printed on the screen.
bool isControlByte(unsigned char byte) {
  return byte == bell || (byte >= tab && byte <= carriageReturn) || (byte >= right && byte <= down);
}

}  // namespace

void ConsoleState::print(std::string_view bytes, bool withLineEnd) {
  if (output_ == ConsoleOutput::redirected) {
    printRedirected(bytes, withLineEnd);
    return;
  }
  if (needsFreshRow(bytes, column_)) lineEnd();
  printOnScreen(bytes);
  if (withLineEnd) lineEnd();
}

void ConsoleState::printOnScreen(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (isControlByte(byte)) {
      actOnControl(byte);
    } else {
      putPrintable(byte);
    }
  }
}

void ConsoleState::putPrintable(unsigned char byte) {
  if (column_ > screenColumns) lineEnd();
  cells_[row_ - 1][column_ - 1] = inCurrentColours(byte);
  changes_.rows.set(static_cast<std::size_t>(row_ - 1));
  ++column_;
}

// On row 25 below the window the line end scrolls the window and lands on
// its bottom row: the bottom line itself never moves.
void ConsoleState::lineEnd() {
  if (row_ >= bottom_) {
    scrollWindow();
    row_ = bottom_;
  } else {
    ++row_;
  }
  column_ = 1;
}

void ConsoleState::actOnControl(unsigned char byte) {
  switch (byte) {
    case bell:
      beep();
      break;
    case tab:
      do {
        putPrintable(' ');
      } while ((column_ - 1) % 8 != 0);
      break;
    case lineFeed:
    case carriageReturn:
      lineEnd();
      break;
    case home:
      row_ = top_;
      column_ = 1;
      break;
    case formFeed:
      clearScreen();
      break;
    // Only the step past the row's end looks at the window; the
    // past-the-end column counts as column 80 here.
    case right:
      if (column_ < screenColumns) {
        ++column_;
      } else if (inWindow() && row_ < bottom_) {
        ++row_;
        column_ = 1;
      }
      break;
    case left:
      if (column_ > 1) {
        --column_;
      } else if (inWindow() && row_ > top_) {
        --row_;
        column_ = screenColumns;
      }
      break;
    case up:
      if (inWindow() && row_ > top_) --row_;
      break;
    case down:
      if (inWindow() && row_ < bottom_) ++row_;
      break;
  }
}

// Redirected, the bytes go out as they are: nothing wraps, the fit rule
// counts an output column of its own, and CR or LF alike become CR LF.
void ConsoleState::printRedirected(std::string_view bytes, bool withLineEnd) {
  std::string& out = changes_.stream;
  if (needsFreshRow(bytes, outputColumn_)) {
    out += "\r\n";
    outputColumn_ = 1;
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case 0:
        break;
      case lineFeed:
      case carriageReturn:
        out += "\r\n";
        outputColumn_ = 1;
        break;
      case home:
      case formFeed:
        out.push_back(c);
        outputColumn_ = 1;
        break;
      case tab:
        out.push_back(c);
        outputColumn_ = (outputColumn_ + 8) / 8 * 8 + 1;
        break;
      default:
        out.push_back(c);
        ++outputColumn_;
    }
  }
  if (withLineEnd) {
    out += "\r\n";
    outputColumn_ = 1;
  }
}

}  // namespace tagsmith
