#include "runtime/channels/line_run.h"

#include <bit>

#include "runtime/channels/channels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tagsmith {
namespace {

using ByteGroup = unsigned char __attribute__((vector_size(16)));
using WordGroup = std::uint64_t __attribute__((vector_size(16)));

// Which of sixteen bytes a comparison matched: byte i is bit i.
std::uint32_t maskOf(ByteGroup matched) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(matched)));
#else
  // Each matching lane keeps its own bit of a byte, and one multiply adds
  // a word's eight bytes up into its top byte.
  constexpr ByteGroup bits = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  constexpr std::uint64_t addUp = 0x0101010101010101ULL;
  const auto weighted = (WordGroup)(matched & bits);
  return static_cast<std::uint32_t>((weighted[0] * addUp) >> 56) |
         static_cast<std::uint32_t>((weighted[1] * addUp) >> 56) << 8;
#endif
}

constexpr auto lineLimit = static_cast<std::size_t>(Channels::longestLine);
// Two machine vectors' worth.
constexpr std::ptrdiff_t groupSize = DigestLane::groupSize;

// The scan between the lines that the caller's test must be asked about,
// of CR LF lines or of LF lines.  Its loop makes no call, so that what it
// keeps stays in registers: the test is asked outside it.
template <bool crLf>
class Scan {
 public:
  // The run stays within `room` bytes by looking no further: a line whose
  // end lies past them is not found.
  Scan(const char* line, const char* limit, std::size_t room, const LineStops& stops,
       DigestLane::Place digest, char* out)
      : next_(line),
        limit_(static_cast<std::size_t>(limit - line) > room ? line + room : limit),
        end_(line),
        stops_(stops),
        digest_(digest),
        out_(out),
        outEnd_(out + room) {}

  // Takes the lines that go as they lie up to one that begins as the
  // caller's lines do: its LF, or nothing where the run ends.
  const char* toAsk(const DigestLane& lane) {
    constexpr ByteGroup lf = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    constexpr ByteGroup cr = {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
    // The registers are few for all the scan keeps: no group is looked at
    // past `limit`, which the end of the run brings forward to `next`.
    const char* limit = limit_;
    const char* next = next_;
    const char* end = end_;
    std::uint32_t lfs = lfs_;
    std::uint32_t crBefore = crBefore_;
    DigestLane::Place digest = digest_;
    char* out = out_;
    char tail[groupSize];
    const auto keep = [&](const char* asked) {
      limit_ = limit;
      next_ = next;
      end_ = end;
      lfs_ = lfs;
      crBefore_ = crBefore;
      digest_ = digest;
      out_ = out;
      return asked;
    };
    for (;;) {
      // The LFs left are those of the group before `next`.
      for (; lfs != 0; lfs &= lfs - 1) {
        const char* const at = next - groupSize + std::countr_zero(lfs);
        const auto size = static_cast<std::size_t>(at + 1 - end);
        if (size - endBytes > lineLimit) {
          limit = next;
          lfs = 0;
          break;
        }
        if (stops_.startsLike(end, size - endBytes)) {
          lfs &= lfs - 1;
          return keep(at);
        }
        end = at + 1;
      }
      if (next >= limit) return keep(nullptr);
      // The last group, short of a whole one, is made up with NULs.
      const char* source = next;
      if (limit - next < groupSize) {
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, next, static_cast<std::size_t>(limit - next));
        source = tail;
      }
      ByteGroup low;
      ByteGroup high;
      std::memcpy(&low, source, sizeof low);
      std::memcpy(&high, source + sizeof low, sizeof high);
      // The group goes to the output block while it is in registers; one
      // that would not fit leaves the run's last bytes to copied().
      if (outEnd_ - out >= groupSize) {
        std::memcpy(out, &low, sizeof low);
        std::memcpy(out + sizeof low, &high, sizeof high);
        out += groupSize;
      }
      next += groupSize;
      lane.take(digest);
      const std::uint32_t crs = maskOf((ByteGroup)(low == cr)) | maskOf((ByteGroup)(high == cr))
                                                                     << 16;
      lfs = maskOf((ByteGroup)(low == lf)) | maskOf((ByteGroup)(high == lf)) << 16;
      // In a run of CR LF lines every CR has its LF just after it, the
      // last one's in the next group, and every LF its CR just before: the
      // CRs moved on by one are the LFs.  A bit that differs is an LF
      // without its CR, or the byte after a CR without its LF.  In a run of
      // LF lines every CR is astray.  The line that holds the first byte
      // astray is not one of the run.
      std::uint32_t astray = crs;
      if constexpr (crLf) {
        astray = (crs << 1 | crBefore) ^ lfs;
        crBefore = crs >> 31;
      }
      if (astray != 0) {
        lfs &= (1U << std::countr_zero(astray)) - 1;
        limit = next;
      }
    }
  }

  // The bytes of a line end.
  static constexpr std::size_t endBytes = crLf ? 2 : 1;

  // Takes the line that toAsk handed out, which the test did not pick.
  void take(const char* lf) { end_ = lf + 1; }

  [[nodiscard]] const char* end() const { return end_; }
  [[nodiscard]] DigestLane::Place digest() const { return digest_; }

  // Puts the run's bytes that no group took into the output block.
  void copied(const char* line, const char* out) const {
    const auto stored = static_cast<std::size_t>(out_ - out);
    const auto length = static_cast<std::size_t>(end_ - line);
    if (stored < length) std::memcpy(out_, line + stored, length - stored);
  }

 private:
  const char* next_;  // the next group to look at
  const char* limit_;
  const char* end_;  // just after the last line taken
  const LineStops& stops_;
  DigestLane::Place digest_;
  char* out_;  // where the next group goes
  char* const outEnd_;
  std::uint32_t lfs_ = 0;
  // 1 when the group before ended in a CR.  The run never begins just
  // after a CR whose LF is still to come: that would have been one line
  // end.
  std::uint32_t crBefore_ = 0;
};

template <bool crLf>
const char* runOf(const char* line, const char* limit, std::size_t room, const LineStops& stops,
                  DigestLane& lane, char* out) {
  Scan<crLf> scan(line, limit, room, stops, lane.place(), out);
  while (const char* const lf = scan.toAsk(lane)) {
    const std::size_t length = static_cast<std::size_t>(lf - scan.end()) + 1 - Scan<crLf>::endBytes;
    if (stops.picks(std::string_view(scan.end(), length))) break;
    scan.take(lf);
  }
  lane.moveTo(scan.digest());
  scan.copied(line, out);
  return scan.end();
}

}  // namespace

const char* lineRun(LineEnd lineEnd, const char* line, const char* limit, std::size_t room,
                    const LineStops& stops, DigestLane& lane, char* out) {
  return lineEnd == LineEnd::crLf ? runOf<true>(line, limit, room, stops, lane, out)
                                  : runOf<false>(line, limit, room, stops, lane, out);
}

}  // namespace tagsmith
