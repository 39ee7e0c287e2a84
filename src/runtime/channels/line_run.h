// The span copy's scan of lists of CR LF lines, the usual kind, and of LF
// lines: 32 bytes looked at together, the line ends found by comparing
// them all at once, and the channel's digest of what it read and the copy
// into the output block made on the way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/channels/channels.h"
#include "runtime/channels/line_stops.h"
#include "runtime/channels/read_digest.h"

namespace tagsmith {

// The words of a block that a channel's digest has still to take, taken
// a group at a time by the scan as it passes over the block.  The
// digest is a chain of multiplies, each waiting for the one before: run
// beside the scan's own work it costs next to nothing, where as a pass of
// its own it cost as much as the scan.  What the lane leaves, the digest
// takes before the block goes.
class DigestLane {
 public:
  // The bytes the scan looks at together, and the lane takes as it does.
  static constexpr std::ptrdiff_t groupSize = 32;

  // Where the lane stands; the scan keeps a copy in its registers and
  // hands it back at its end.
  struct Place {
    const char* at;
    std::uint64_t hash;
  };

  // `digested`, the bytes of the block the digest has taken, is brought
  // up to date when the lane goes.  No digest: the lane takes nothing.
  DigestLane(ReadDigest* digest, const char* block, std::size_t& digested, std::size_t readLength)
      : digest_(digest), block_(block), digested_(digested), end_(block + readLength) {
    place_ = {end_, 0};
    if (digest_ == nullptr) return;
    const std::size_t toWord = std::min(digest_->toWord(), readLength - digested_);
    digest_->add(std::string_view(block_ + digested_, toWord));
    from_ = block_ + digested_ + toWord;
    place_ = {from_, digest_->running()};
  }
  ~DigestLane() {
    if (digest_ == nullptr) return;
    digest_->tookWords(place_.hash, static_cast<std::size_t>(place_.at - from_) / 8);
    digested_ = static_cast<std::size_t>(place_.at - block_);
  }
  DigestLane(const DigestLane&) = delete;
  DigestLane& operator=(const DigestLane&) = delete;

  [[nodiscard]] Place place() const { return place_; }
  void moveTo(Place place) { place_ = place; }
  // Takes the next group, if the block holds it.
  void take(Place& place) const {
    if (end_ - place.at < groupSize) return;
    std::uint64_t hash = place.hash;
    for (std::ptrdiff_t at = 0; at < groupSize; at += std::ptrdiff_t{sizeof(std::uint64_t)}) {
      std::uint64_t word = 0;
      std::memcpy(&word, place.at + at, sizeof word);
      hash = ReadDigest::mix(hash, word);
    }
    place.hash = hash;
    place.at += groupSize;
  }

 private:
  ReadDigest* digest_;
  const char* block_;
  std::size_t& digested_;
  const char* end_;
  const char* from_ = nullptr;
  Place place_;
};

// The end of the run of lines from `line` on, before `limit`, that a copy
// takes as they lie, within `room` bytes, none of them one `stops` picks:
// `line` itself when its first line is not one of them.  `lineEnd` is CR
// LF or LF.  The run ends before the first line with a line end other
// than `lineEnd` or a CR elsewhere (a line that CR or LF alone ends in a
// list of CR LF lines), or one longer than a line may be.  The line before
// `line` has ended with its line end.
//
// The run's bytes are copied to `out`, which has `room` bytes, as the scan
// passes them: past the run's end the bytes there are left as any.
const char* lineRun(LineEnd lineEnd, const char* line, const char* limit, std::size_t room,
                    const LineStops& stops, DigestLane& lane, char* out);

}  // namespace tagsmith
