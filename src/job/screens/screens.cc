#include "job/screens/screens.h"

#include "job/screens/print_in_colour.h"
#include "job/screens/screen_texts.h"

namespace tagsmith {
namespace {

void printRow(Job& job, const ScreenRow& row, SourcePlace where = SourcePlace::here()) {
  printInColour(job, row.colour, row.text, where);
}

}  // namespace

void showOpeningScreen(Job& job) {
  Statements& run = job.run;
  Console& console = job.console;
  int column = 0;
  run.statement([&] { console.clearScreen(); });
  for (const ScreenRow& row : bannerRows) printRow(job, row);
  run.statement([&] { console.setTextWindow(9, 24); });
  printRow(job, firingUpRow);
  run.statement([&] { console.pauseSeconds(5); });
  run.statement([&] { column = centredColumn(processingRow.text); });
  run.statement([&] { console.moveCursor(12, column); });
  run.statement([&] { console.printLine(processingRow.text); });
}

void showClosingScreen(Job& job) {
  Statements& run = job.run;
  Console& console = job.console;
  printRow(job, shuttingDownRow);
  run.statement([&] { console.pauseSeconds(8); });
  run.statement([&] { console.clearScreen(); });
  run.statement([&] { console.resetTextWindow(); });
  run.statement([&] { console.beep(); });
  for (std::size_t row = 0; row < 9; ++row) printRow(job, closingNoticeRows[row]);
  // The empty row and the prompt keep the colour of the notice's last row.
  run.statement([&] { console.printLine(closingNoticeRows[9].text); });
  run.statement([&] { console.printLine(closingNoticeRows[10].text); });
  run.statement([&] { console.pauseSeconds(10); });
}

}  // namespace tagsmith
