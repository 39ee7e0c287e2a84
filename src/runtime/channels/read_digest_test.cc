// The read digest: the same bytes in any pieces give the same value, and
// any byte changed, or words moved, give another.
#include "runtime/channels/read_digest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

namespace tagsmith {
namespace {

std::uint64_t digestOf(std::string_view bytes, std::size_t first, std::size_t second) {
  ReadDigest digest;
  digest.add(bytes.substr(0, first));
  digest.add(bytes.substr(first, second - first));
  digest.add(bytes.substr(second));
  return digest.value();
}

std::string randomBytes(std::size_t size) {
  std::mt19937 random(static_cast<unsigned>(size));
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

TEST(ReadDigestTest, AnyPiecesOfTheSameBytesGiveTheSameValue) {
  for (const std::size_t size : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100}) {
    const std::string bytes = randomBytes(size);
    const std::uint64_t whole = digestOf(bytes, size, size);
    for (std::size_t first = 0; first <= size; ++first) {
      for (std::size_t second = first; second <= size; ++second) {
        ASSERT_EQ(digestOf(bytes, first, second), whole) << size << " " << first << " " << second;
      }
    }
  }
}

TEST(ReadDigestTest, ABitChangedAnywhereOrWordsSwappedChangeTheValue) {
  const std::string bytes = randomBytes(100);
  const std::uint64_t value = digestOf(bytes, 0, 0);
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      EXPECT_NE(digestOf(changed, 0, 0), value) << at << " " << bit;
    }
  }
  // Two words next to each other, and two further apart, change places.
  for (const std::size_t other : {8, 32}) {
    std::string swapped = bytes;
    for (std::size_t i = 0; i < 8; ++i) std::swap(swapped[i], swapped[other + i]);
    ASSERT_NE(swapped, bytes);
    EXPECT_NE(digestOf(swapped, 0, 0), value) << other;
  }
  // Trailing NULs are bytes too.
  EXPECT_NE(digestOf(bytes + std::string(1, '\0'), 0, 0), value);
}

}  // namespace
}  // namespace tagsmith
