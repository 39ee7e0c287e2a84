#include "job/screens/print_in_colour.h"

namespace tagsmith {

void printInColour(Job& job, ColourNumber colour, const Text& line, SourcePlace where) {
  job.run.statement([&] { job.console.setForeground(colour); }, where);
  job.run.statement([&] { job.console.printLine(line); }, where);
}

}  // namespace tagsmith
