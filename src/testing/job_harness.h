// JobHarness: a whole run of the job in memory, for tests.
//
// The board lives in a MemoryFileSystem under "/board", mapped as drive C:
// and the current directory; "/board/d" is drive D:.  Output is redirected
// into a TestDisplay and the pauses run on a fake clock, so a run takes no
// time.  Each call of run() is a fresh program start over the same disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "job/program.h"
#include "runtime/names/drive_table.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"
#include "testing/memory_fs.h"
#include "testing/test_display.h"

namespace tagsmith {

// The drives are read from variables as the program reads them, so the
// tests go through main's own reading of them.
inline DriveTable boardDrives(HostFileSystem& fs) {
  return DriveTable::fromEnvironment(
      "/board",
      [](const char* name) -> const char* {
        const std::string_view variable = name;
        if (variable == "TAGSMITH_DRIVE_C") return "/board";
        if (variable == "TAGSMITH_DRIVE_D") return "/board/d";
        return "";  // no other drive, not even Z:
      },
      fs);
}

// A channel block small enough that the few lines of a test board take
// many blocks, so that block reads and writes fall between its lines.
constexpr std::size_t smallBlock = 64;

class JobHarness {
 public:
  explicit JobHarness(std::size_t channelBlock = Channels::defaultBlockSize)
      : blockSize(channelBlock) {
    fs.makeDirectory("/board/d");
  }

  // Runs the program once, reading its drives as main does; returns what
  // it wrote to standard output.
  std::string run() {
    fs.startProgram();
    struct Ending {
      MemoryFileSystem& fs;
      ~Ending() { fs.endProgram(); }
    } ending{fs};
    FakeClock clock;
    FakeKeyboard keyboard(clock, false);
    TestDisplay display(ConsoleOutput::redirected);
    const DriveTable drives = boardDrives(*programFs);
    Notices notices;
    exitStatus =
        runProgram({*programFs, drives, display, keyboard, clock, blockSize, batch}, notices);
    errors = notices.text();
    waited = clock.now();
    return display.written();
  }

  std::string file(const std::string& path) const { return fs.fileBytes(path).value_or("<none>"); }
  bool exists(const std::string& path) const { return fs.fileBytes(path).has_value(); }

  MemoryFileSystem fs;
  // What the program is given: fs itself, or a layer in front of it that
  // watches the calls.
  HostFileSystem* programFs = &fs;
  std::size_t blockSize;
  // Runs as under --batch.
  bool batch = false;
  // What the last run wrote to standard error after its screen, the status
  // it ended with, and how long its pauses took on its clock.
  std::string errors;
  int exitStatus = -1;
  Clock::Duration waited{};
};

inline std::string crlfLines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const auto& line : lines) joined += line + "\r\n";
  return joined;
}

}  // namespace tagsmith
