// TrapHost: the run-time of one program start for the error trap's tests.
//
// Channels and directory locks over a memory disk (drive C: is /c and the
// current directory), a Console over a TestDisplay, and a FakeKeyboard
// behind a NotedKeyboard.
// With `terminals` both standard input and standard output are terminals,
// so a fatal report ends with the key wait; the keyboard then has one key
// coming a minute into the run to answer it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <string_view>

#include "runtime/channels/channels.h"
#include "runtime/channels/directory_locks.h"
#include "runtime/console/console.h"
#include "runtime/trap/error_trap.h"
#include "testing/channel_numbers.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"
#include "testing/memory_fs.h"
#include "testing/noted_keyboard.h"
#include "testing/test_display.h"

namespace tagsmith {

inline DriveTable driveC() {
  DriveTable drives;
  drives.roots['C' - 'A'] = "/c";
  drives.currentDrive = 'C';
  return drives;
}

struct TrapHost {
  explicit TrapHost(bool terminals = false)
      : TrapHost(terminals, terminals ? ConsoleOutput::screen : ConsoleOutput::redirected) {}
  TrapHost(bool keyboardIsTerminal, ConsoleOutput output)
      : keys(clock, keyboardIsTerminal), display(output) {
    fs.makeDirectory("/c");
    keys.pressAt(std::chrono::minutes(1));
  }

  // Runs `program` to the program's end; a program that comes back without
  // ending is a failure of the test.
  void runToEnd(const std::function<void()>& program) {
    try {
      program();
      ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnded&) {
    }
  }

  const std::string& written() const { return display.written(); }

  FakeClock clock;
  FakeKeyboard keys;
  NotedKeyboard keyboard{keys};
  TestDisplay display;
  Console console{display, keyboard, clock};
  MemoryFileSystem fs;
  DriveTable drives = driveC();
  Notices notices;
  Channels channels{fs, drives, notices};
  DirectoryLocks locks{fs, drives, notices};
  ErrorTrap trap{channels, locks, console};
};

// The fatal report of an ordinary error, as the program writes it.
inline std::string reportLine(std::string_view text, std::string_view address) {
  return "\r\n" + std::string(text) + " in line 0 of module TAGSMITH at address " +
         std::string(address) + "\r\n";
}

// `written` with every report's address shown as "hhhh:hhhh", for texts
// whose addresses are not the point.
inline std::string maskAddresses(const std::string& written) {
  static const std::regex address(" at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  return std::regex_replace(written, address, " at address hhhh:hhhh\r\n");
}

}  // namespace tagsmith
