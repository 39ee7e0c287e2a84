// The TextFile behind one open channel: the host handle, the mode and the
// block buffer with its bookkeeping.  Shared by the channel sources only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/channels/channels.h"
#include "runtime/channels/errno_map.h"
#include "runtime/channels/read_digest.h"
#include "runtime/channels/writer_hold.h"

namespace tagsmith {

// A failure met where it cannot be raised yet: closing raises it only
// after the handle has been let go.
struct Channels::PendingFailure {
  ErrorNumber number;
  int errnoValue = 0;
};

struct Channels::TextFile {
  static constexpr char endOfFileMark = '\x1A';
  // How much onlyMarksFrom reads at a time, apart from the buffer.
  static constexpr std::size_t scanSize = 512;

  TextFile(HostFileSystem& host, HostHandle openHandle, std::string name, std::string path,
           ChannelMode channelMode, LineEnd writtenLineEnd, std::size_t size)
      : fs(host),
        handle(openHandle),
        fullName(std::move(name)),
        hostPath(std::move(path)),
        mode(channelMode),
        lineEnd(writtenLineEnd),
        cutPending(channelMode == ChannelMode::output),
        writers(host, openHandle),
        blockSize(size),
        buffer(std::make_unique_for_overwrite<char[]>(size)) {}
  // A file still open here is one whose channel was never closed properly
  // (a failed open, the table going away): the handle is let go unflushed.
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Input: true when an unconsumed byte is in the buffer, reading the next
  // block first when the buffer is used up.  Raises 70 or 75 when the read
  // fails.  Asked several times for every line read, so the common answer
  // is given here and only the reading is a call.
  bool hasByte() { return begin < end || readBlock(); }
  // The rest of hasByte, for a used-up buffer.
  bool readBlock();
  // Input: the digest, if kept, takes the block's bytes up to `to`.
  void digestUpTo(std::size_t to) {
    if (!digest || digested >= to) return;
    digest->add(std::string_view(buffer.get() + digested, to - digested));
    digested = to;
  }
  // Refusing rewrites: raises 70 unless the file still holds lastBytes
  // just before `position`.
  void checkSeam();
  // Input: true when the file holds nothing but end-of-file marks from
  // `from` to its end (70 or 75 when the read fails).
  bool onlyMarksFrom(std::int64_t from);
  // Output and append: passes the buffer to the file, doing a pending cut
  // first.  The failure, if any (61 for a full disk); the buffer is empty
  // afterwards either way.
  [[nodiscard]] std::optional<PendingFailure> flush();
  // Flush as closing wants it: a cut pending on an output file is done even
  // with nothing to write, one pending on an append file only before data.
  [[nodiscard]] std::optional<PendingFailure> flushForClose();
  // The failure of the close, if any.
  [[nodiscard]] std::optional<PendingFailure> closeHandle();
  // Input: consumes the CR, LF or CR LF at the read position.
  void consumeLineEnd();
  // Append: finds where writing starts (70 or 75 when the file cannot be
  // read).
  void positionForAppend();
  // What an error on this file names.
  [[nodiscard]] ErrorContext context(int errnoValue = 0) const {
    return {fullName, hostPath, errnoValue};
  }
  [[noreturn]] void raise(const PendingFailure& failure) const {
    raiseError(failure.number, context(failure.errnoValue));
  }

  HostFileSystem& fs;
  HostHandle handle;
  std::string fullName;
  std::string hostPath;
  ChannelMode mode;
  // Input: the line end of the first line read; output: the one written.
  LineEnd lineEnd;
  bool lineEndSeen = false;
  // Input: the line last read ended with a line end.
  bool lastLineEnded = true;
  std::int64_t position = 0;  // file offset of the next block read or write
  // Input: buffer[begin, end) is not consumed yet.  Output: end bytes held.
  std::size_t begin = 0;
  std::size_t end = 0;
  bool exhausted = false;
  // Input: the offset of a byte other than a mark that onlyMarksFrom found,
  // so that a long run of marks inside the text is looked past only once.
  std::int64_t dataBeyond = -1;
  // Output: the file is cut to `position` before the first write.  Append
  // uses it too, to cut at an end-of-file mark that has bytes behind it.
  bool cutPending;
  // Input: the digest of every byte read from the file's start, kept once
  // the channel is watched (watchForChanges).  It takes a block's bytes
  // lazily, up to `digested`: the span copy takes them as it scans them,
  // and whatever it left is taken before the block goes or the digest is
  // asked (digestUpTo).
  std::optional<ReadDigest> digest;
  std::size_t digested = 0;
  // Input: the bytes the last host read put in the buffer, `end` and any
  // end-of-file marks behind it.
  std::size_t readLength = 0;
  // Input: the span copy's last answer to where the block's next NUL
  // lies (`end` for none), good for any place read up to it; past `end`
  // while the block has not been searched.  A copy stops many times in a
  // block, and its search would otherwise look through the rest of the
  // block each time.
  std::size_t nextNul = 1;
  // Input, refusing rewrites (refuseRewrites): the last bytes read, which
  // the file must still hold where they were when the next block is read.
  static constexpr std::size_t seamSize = 16;
  bool rewritesRefused = false;
  std::string lastBytes;
  // Input: other writers held off the file, for as long as the handle is
  // open at the most.
  WriterHold writers;
  // Input: a rename onto the file's name may go ahead (markBeingReplaced).
  bool beingReplaced = false;
  // Which file the handle holds, device and inode, once a status of it has
  // told: that stays so for as long as it is open.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> heldFile;
  // Bytes moved per host read or write; the buffer holds one block.
  const std::size_t blockSize;
  const std::unique_ptr<char[]> buffer;
};

inline Channels::TextFile& Channels::inputFile(ChannelNumber channel) const {
  TextFile& file = openFile(channel, ErrorNumber::badFileNameOrNumber);
  if (file.mode != ChannelMode::input) raiseError(ErrorNumber::badFileMode, file.context());
  return file;
}

}  // namespace tagsmith
