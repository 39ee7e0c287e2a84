// ReadDigest: a running checksum of the bytes a channel has read, so that
// a run can tell afterwards whether a file still begins with exactly what
// it read, or was written over meanwhile.
//
// The bytes are taken a word at a time whatever pieces they come in, so
// that the same bytes read in other pieces give the same digest: the file
// is read again in blocks of its own size when it is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tagsmith {

class ReadDigest {
 public:
  void add(std::string_view bytes) {
    length_ += static_cast<std::int64_t>(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size() && pending_ > 0) takeByte(bytes[at++]);
    // Kept in a local, so that the loop is the load, the multiply and the
    // step alone.
    std::uint64_t hash = hash_;
    for (; bytes.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
      std::uint64_t word = 0;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      hash = mix(hash, word);
    }
    hash_ = hash;
    for (; at < bytes.size(); ++at) takeByte(bytes[at]);
  }
  [[nodiscard]] std::uint64_t value() const {
    std::uint64_t last = hash_;
    if (pending_ > 0) last = (last ^ word_ ^ (std::uint64_t{pending_} << 59)) * prime;
    return last ^ (last >> 31);
  }
  [[nodiscard]] std::int64_t length() const { return length_; }

  // For a loop of the caller's that goes through the bytes anyway: it
  // takes the running value, mixes whole words into it in their order, and
  // hands it back with the count, doing what add() would with them.  Only
  // while no byte is pending: the bytes before the first word go through
  // add(), up to `toWord()` of them.
  [[nodiscard]] std::size_t toWord() const {
    return pending_ == 0 ? 0 : sizeof(std::uint64_t) - pending_;
  }
  [[nodiscard]] std::uint64_t running() const { return hash_; }
  void tookWords(std::uint64_t hash, std::size_t words) {
    hash_ = hash;
    length_ += static_cast<std::int64_t>(words * sizeof(std::uint64_t));
  }
  // One multiply a word: every list the run copies goes through here.
  // Each step is a bijection of the running value, so a word changed
  // anywhere changes every later value; the last mix spreads the high
  // bits down.
  static std::uint64_t mix(std::uint64_t hash, std::uint64_t word) { return (hash ^ word) * prime; }

 private:
  static constexpr std::uint64_t prime = 0x9E3779B97F4A7C15ULL;
  void takeByte(char c) {
    word_ |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * pending_);
    if (++pending_ == sizeof(std::uint64_t)) {
      hash_ = mix(hash_, word_);
      word_ = 0;
      pending_ = 0;
    }
  }

  std::uint64_t hash_ = 0x6A09E667F3BCC909ULL;
  std::uint64_t word_ = 0;
  unsigned pending_ = 0;
  std::int64_t length_ = 0;
};

}  // namespace tagsmith
