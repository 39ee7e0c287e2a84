// A board on a memory disk for the channel tests: drive C: is the host
// directory /c, and the current directory is C:\BBS.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/base/run_error.h"
#include "runtime/channels/channels.h"
#include "testing/error_of.h"
#include "testing/memory_fs.h"

namespace tagsmith {

class ChannelsTest : public ::testing::Test {
 protected:
  ChannelsTest() {
    drives.roots[2] = "/c";
    drives.currentDrive = 'C';
    drives.currentDirectory = "BBS";
    fs.makeDirectory("/c/bbs");
  }

  // Every line of a file read through channel 1, and its line end.
  std::vector<std::string> readLines(const std::string& bytes) {
    fs.putFile("/c/bbs/in.txt", bytes);
    channels.openForInput("in.txt", 1);
    std::vector<std::string> lines;
    Text line;
    while (!channels.atEndOfFile(1)) {
      channels.readLine(1, line);
      lines.emplace_back(line.bytes());
    }
    return lines;
  }

  std::string bytesOf(const std::string& path) { return fs.fileBytes(path).value_or("<missing>"); }

  MemoryFileSystem fs;
  DriveTable drives;
  Channels channels{fs, drives};
};

}  // namespace tagsmith
