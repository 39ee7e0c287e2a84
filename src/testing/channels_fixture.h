// A board on a memory disk for the channel tests: drive C: is the host
// directory /c, and the current directory is C:\BBS.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"
#include "testing/channel_numbers.h"
#include "testing/error_of.h"
#include "testing/memory_fs.h"

namespace tagsmith {

class ChannelsTest : public ::testing::Test {
 protected:
  ChannelsTest() {
    drives.roots[2] = "/c";
    drives.currentDrive = 'C';
    drives.setCurrentPath({"bbs"});
    fs.makeDirectory("/c/bbs");
  }

  // Every line of a file read through channel 1.
  std::vector<std::string> readLines(const std::string& bytes) {
    return readLines(bytes, channels);
  }
  std::vector<std::string> readLines(const std::string& bytes, Channels& on) {
    fs.putFile("/c/bbs/in.txt", bytes);
    on.openForInput("in.txt", channel1);
    std::vector<std::string> lines;
    Text line;
    while (!on.atEndOfFile(channel1)) {
      on.readLine(channel1, line);
      lines.emplace_back(line.bytes());
    }
    return lines;
  }

  std::string bytesOf(const std::string& path) { return fs.fileBytes(path).value_or("<missing>"); }

  MemoryFileSystem fs;
  DriveTable drives;
  Notices notices;
  Channels channels{fs, drives, notices};
};

// The same board for the tests whose outcome turns on where a block ends:
// `blocked` moves `block` bytes per host call, a few bytes or the
// program's own size (instantiated once, in channels_reading_test.cc).
class ChannelBlockTest : public ChannelsTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  // Lines that take exactly `bytes` bytes with a CR LF after each; none is
  // longer than a text may be, whatever the block size.
  static std::vector<std::string> linesFilling(std::size_t bytes) {
    std::vector<std::string> lines;
    while (bytes > 0) {
      std::size_t size = std::min<std::size_t>(bytes, 1002);
      if (bytes - size == 1) --size;
      lines.emplace_back(size - 2, 'f');
      bytes -= size;
    }
    return lines;
  }
  static std::string crLfJoined(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    return bytes;
  }

  const std::size_t block = GetParam();
  Channels blocked{fs, drives, notices, block};
};

}  // namespace tagsmith
