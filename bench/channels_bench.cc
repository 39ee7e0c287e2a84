// channels_bench: what readLine and writeLine cost per byte, against a
// plain loop that moves the same bytes through blocks of the channels' size.
//
//   build/bench/channels_bench
//
// The file is 4 MiB of file-list lines of some 60 bytes, on the real file
// system (the page cache, as the job sees a board it just read) and on the
// memory file system, where no system call is made and only the channels'
// own work per line is left.  The plain loops are the floor: a program
// that moves blocks of that size can move its bytes no faster.  The copy
// moves the file into a new one as the job copies a file list, lines that
// cannot be the entry passed in runs; all its lines begin with the entry's
// first letter, as a list's names often do.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "job/list/entry_start.h"
#include "runtime/channels/channels.h"
#include "runtime/fs/posix_fs.h"
#include "testing/channel_numbers.h"
#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t blockSize = Channels::defaultBlockSize;

std::vector<std::string> fileListLines() {
  std::vector<std::string> lines;
  std::size_t bytes = 0;
  for (int n = 0; bytes < (4u << 20); ++n) {
    std::string line =
        n % 3 == 2 ? std::string(20, ' ') + "| more of the description, line " + std::to_string(n)
                   : "FILE" + std::to_string(10000 + n) + ".ZIP [  12] A file of " +
                         "the board, number " + std::to_string(n);
    bytes += line.size() + 2;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// A board directory of its own, drive C: and the current directory.
struct Disk {
  Disk() {
    std::string pattern = (fs::temp_directory_path() / "tschXXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    root = pattern;
    drives.roots[2] = root.string();
    drives.currentDrive = 'C';
  }
  ~Disk() { fs::remove_all(root); }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  fs::path root;
  DriveTable drives;
};

const std::vector<std::string>& lines() {
  static const std::vector<std::string> made = fileListLines();
  return made;
}

const std::string& bytes() {
  static const std::string made = joined(lines());
  return made;
}

void readAll(Channels& channels, benchmark::State& state) {
  Text line;
  for (auto _ : state) {
    channels.openForInput("files.bbs", channel1);
    while (!channels.atEndOfFile(channel1)) channels.readLine(channel1, line);
    channels.closeChannel(channel1);
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}

void writeAll(Channels& channels, benchmark::State& state) {
  std::vector<Text> texts;
  for (const std::string& line : lines()) texts.push_back(Text::fromBytes(line));
  for (auto _ : state) {
    channels.openForOutput("filesa.bbs", channel3);
    for (const Text& text : texts) channels.writeLine(channel3, text);
    channels.closeChannel(channel3);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}

void readLinePosix(benchmark::State& state) {
  Disk disk;
  std::ofstream(disk.root / "files.bbs", std::ios::binary) << bytes();
  PosixFileSystem host;
  Notices notices;
  Channels channels(host, disk.drives, notices);
  readAll(channels, state);
}

void readLineMemory(benchmark::State& state) {
  MemoryFileSystem host;
  host.makeDirectory("/c");
  host.putFile("/c/files.bbs", bytes());
  DriveTable drives;
  drives.roots[2] = "/c";
  drives.currentDrive = 'C';
  Notices notices;
  Channels channels(host, drives, notices);
  readAll(channels, state);
}

void plainReadBlocks(benchmark::State& state) {
  Disk disk;
  const std::string path = (disk.root / "files.bbs").string();
  std::ofstream(path, std::ios::binary) << bytes();
  const auto block = std::make_unique<char[]>(blockSize);
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, block.get(), blockSize) > 0) {
    }
    ::close(fd);
    benchmark::DoNotOptimize(block.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}

void writeLinePosix(benchmark::State& state) {
  Disk disk;
  PosixFileSystem host;
  Notices notices;
  Channels channels(host, disk.drives, notices);
  writeAll(channels, state);
}

void writeLineMemory(benchmark::State& state) {
  MemoryFileSystem host;
  host.makeDirectory("/c");
  DriveTable drives;
  drives.roots[2] = "/c";
  drives.currentDrive = 'C';
  Notices notices;
  Channels channels(host, drives, notices);
  writeAll(channels, state);
}

void passLinesMemory(benchmark::State& state) {
  MemoryFileSystem host;
  host.makeDirectory("/c");
  host.putFile("/c/files.bbs", bytes());
  DriveTable drives;
  drives.roots[2] = "/c";
  drives.currentDrive = 'C';
  Notices notices;
  Channels channels(host, drives, notices);
  Text line;
  const EntryStart mayBeEntry("FILE20000.ZIP");
  for (auto _ : state) {
    channels.openForInput("files.bbs", channel2);
    // The job keeps a digest of the list it copies.
    channels.watchForChanges(channel2);
    channels.openForOutput("filesa.bbs", channel3);
    while (!channels.atEndOfFile(channel2)) {
      if (!channels.passLines(channel2, channel3, mayBeEntry.stops())) continue;
      bool whole = channels.readLinePart(channel2, line);
      channels.setLineEnd(channel3, channels.lineEndOf(channel2));
      while (!whole) {
        channels.writeText(channel3, line);
        whole = channels.readLinePart(channel2, line);
      }
      channels.writeLine(channel3, line);
    }
    channels.closeChannel(channel3);
    channels.closeChannel(channel2);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes().size()));
}

void plainWriteBlocks(benchmark::State& state) {
  Disk disk;
  const std::string path = (disk.root / "filesa.bbs").string();
  const std::string& data = bytes();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t at = 0; at < data.size(); at += blockSize) {
      const std::size_t size = std::min(blockSize, data.size() - at);
      if (::write(fd, data.data() + at, size) != static_cast<ssize_t>(size)) std::abort();
    }
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

BENCHMARK(readLinePosix)->Unit(benchmark::kMillisecond);
BENCHMARK(plainReadBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(readLineMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(writeLinePosix)->Unit(benchmark::kMillisecond);
BENCHMARK(plainWriteBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(writeLineMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(passLinesMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tagsmith

BENCHMARK_MAIN();
