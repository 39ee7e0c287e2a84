// console_probe: runs the console on the real terminal it is started in,
// for the terminal tests.
//
//   console_probe draw DIR   draws the scenario, creates DIR/ready, then
//                            waits for a key (left unread) and gives the
//                            terminal back.
//   console_probe pause DIR  creates DIR/started, waits until one key is in
//                            the type-ahead, creates DIR/ready, pauses 60 s
//                            and writes DIR/result: "<ms> <bytes waiting>".
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "console_scenario.h"
#include "runtime/console/console.h"
#include "runtime/terminal/console_host.h"

namespace {

using namespace tagsmith;

// Written under another name first, so a reader never sees half a file.
void announce(const std::string& path, const std::string& content) {
  {
    std::ofstream out(path + ".new");
    out << content;
  }
  std::rename((path + ".new").c_str(), path.c_str());
}

int waitingBytes() {
  int count = 0;
  ::ioctl(STDIN_FILENO, FIONREAD, &count);
  return count;
}

// Short pauses until a key is waiting: a key typed before a pause began
// would not end it, so one long pause could miss a key typed just after
// the announcement.  The pauses also let a resize redraw.
int drawAndWait(Console& console, const std::string& dir) {
  drawScenario(console);
  announce(dir + "/ready", std::to_string(::getpid()));
  while (waitingBytes() == 0) console.pauseSeconds(1);
  return 0;
}

int pauseForKeys(Console& console, Keyboard& keyboard, const std::string& dir) {
  console.clearScreen();
  console.printLine("pausing");
  announce(dir + "/started", std::to_string(::getpid()));
  keyboard.startWatch();
  while (waitingBytes() == 0) static_cast<void>(keyboard.newKeyWithin(std::chrono::seconds(1)));
  announce(dir + "/ready", std::to_string(::getpid()));
  const auto start = std::chrono::steady_clock::now();
  console.pauseSeconds(60);
  const auto lasted = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  announce(dir + "/result", std::to_string(lasted.count()) + " " + std::to_string(waitingBytes()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: console_probe draw|pause DIR\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string dir = argv[2];
  ConsoleHost host;
  Console console(host.display(), host.keyboard(), host.clock());
  const int status =
      mode == "draw" ? drawAndWait(console, dir) : pauseForKeys(console, host.keyboard(), dir);
  console.restore();
  return status;
}
