#include "runtime/fs/unified_diff.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tagsmith {
namespace {

constexpr std::size_t contextLines = 3;

using Lines = std::vector<std::string_view>;

// Each line keeps its LF, so a last line without one differs from the same
// text with one, as patch needs it to.
Lines splitLines(std::string_view bytes) {
  Lines lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return lines;
}

enum class Op : char { keep = ' ', remove = '-', add = '+' };

// One line of the edit: `line` is the before-side line for keep and
// remove, the after-side line for add.
struct Step {
  Op op;
  std::string_view line;
};

struct Range {
  std::size_t aLow, aHigh, bLow, bHigh;
};

// Pairs of lines that occur exactly once on each side of the range, the
// longest run of them in the same order on both sides.
std::vector<std::pair<std::size_t, std::size_t>> anchors(const Lines& a, const Lines& b,
                                                         const Range& r) {
  struct Seen {
    int inA = 0;
    int inB = 0;
    std::size_t atB = 0;
  };
  std::unordered_map<std::string_view, Seen> seen;
  for (std::size_t i = r.aLow; i < r.aHigh; ++i) ++seen[a[i]].inA;
  for (std::size_t j = r.bLow; j < r.bHigh; ++j) {
    const auto it = seen.find(b[j]);
    if (it == seen.end()) continue;
    ++it->second.inB;
    it->second.atB = j;
  }
  std::vector<std::pair<std::size_t, std::size_t>> unique;
  for (std::size_t i = r.aLow; i < r.aHigh; ++i) {
    const Seen& s = seen[a[i]];
    if (s.inA == 1 && s.inB == 1) unique.emplace_back(i, s.atB);
  }
  // Patience sorting: the top of each pile and, per pair, the pair before
  // it on the longest run found so far.
  std::vector<std::size_t> tops;
  std::vector<std::size_t> previous(unique.size());
  for (std::size_t k = 0; k < unique.size(); ++k) {
    const auto pile = std::lower_bound(
        tops.begin(), tops.end(), unique[k].second,
        [&](std::size_t top, std::size_t atB) { return unique[top].second < atB; });
    previous[k] = pile == tops.begin() ? unique.size() : *(pile - 1);
    if (pile == tops.end()) {
      tops.push_back(k);
    } else {
      *pile = k;
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> run;
  for (std::size_t k = tops.empty() ? unique.size() : tops.back(); k < unique.size();
       k = previous[k]) {
    run.push_back(unique[k]);
  }
  std::reverse(run.begin(), run.end());
  return run;
}

// The edit from a to b, in order.  Ranges still to match wait on a stack,
// so no recursion grows with the files.
std::vector<Step> matchLines(const Lines& a, const Lines& b) {
  struct Work {
    Range range;
    bool anchor;  // keep a[range.aLow], which equals b[range.bLow]
  };
  std::vector<Step> steps;
  std::vector<Work> stack{{{0, a.size(), 0, b.size()}, false}};
  while (!stack.empty()) {
    Range r = stack.back().range;
    const bool anchor = stack.back().anchor;
    stack.pop_back();
    if (anchor) {
      steps.push_back({Op::keep, a[r.aLow]});
      continue;
    }
    while (r.aLow < r.aHigh && r.bLow < r.bHigh && a[r.aLow] == b[r.bLow]) {
      steps.push_back({Op::keep, a[r.aLow]});
      ++r.aLow;
      ++r.bLow;
    }
    while (r.aLow < r.aHigh && r.bLow < r.bHigh && a[r.aHigh - 1] == b[r.bHigh - 1]) {
      --r.aHigh;
      --r.bHigh;
      stack.push_back({{r.aHigh, r.aHigh + 1, r.bHigh, r.bHigh + 1}, true});
    }
    const auto found = r.aLow < r.aHigh && r.bLow < r.bHigh
                           ? anchors(a, b, r)
                           : std::vector<std::pair<std::size_t, std::size_t>>{};
    if (found.empty()) {
      for (std::size_t i = r.aLow; i < r.aHigh; ++i) steps.push_back({Op::remove, a[i]});
      for (std::size_t j = r.bLow; j < r.bHigh; ++j) steps.push_back({Op::add, b[j]});
      continue;
    }
    std::size_t aEnd = r.aHigh;
    std::size_t bEnd = r.bHigh;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      stack.push_back({{it->first + 1, aEnd, it->second + 1, bEnd}, false});
      stack.push_back({{it->first, it->first + 1, it->second, it->second + 1}, true});
      aEnd = it->first;
      bEnd = it->second;
    }
    stack.push_back({{r.aLow, aEnd, r.bLow, bEnd}, false});
  }
  return steps;
}

// A hunk's range on one side: the first line and the count, the count left
// out when it is 1, and the line before the hunk when it is 0.
std::string hunkRange(std::size_t linesBefore, std::size_t count) {
  if (count == 0) return std::to_string(linesBefore) + ",0";
  if (count == 1) return std::to_string(linesBefore + 1);
  return std::to_string(linesBefore + 1) + "," + std::to_string(count);
}

void appendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unifiedDiff(std::string_view path, const std::optional<std::string>& before,
                        const std::optional<std::string>& after) {
  if (before == after) return {};
  const Lines a = splitLines(before ? std::string_view(*before) : std::string_view());
  const Lines b = splitLines(after ? std::string_view(*after) : std::string_view());
  const std::vector<Step> steps = matchLines(a, b);

  std::string out = "--- ";
  out += before ? path : "/dev/null";
  out += "\n+++ ";
  out += after ? path : "/dev/null";
  out += '\n';
  std::size_t aSeen = 0;
  std::size_t bSeen = 0;
  const auto advance = [&](const Step& step) {
    if (step.op != Op::add) ++aSeen;
    if (step.op != Op::remove) ++bSeen;
  };
  const std::size_t n = steps.size();
  std::size_t done = 0;
  for (;;) {
    std::size_t first = done;
    while (first < n && steps[first].op == Op::keep) ++first;
    if (first == n) break;
    const std::size_t start = std::max(done, first >= contextLines ? first - contextLines : 0);
    std::size_t end = first;
    for (;;) {
      while (end < n && steps[end].op != Op::keep) ++end;
      std::size_t next = end;
      while (next < n && steps[next].op == Op::keep) ++next;
      if (next == n || next - end > 2 * contextLines) break;
      end = next;
    }
    const std::size_t stop = std::min(n, end + contextLines);
    for (std::size_t k = done; k < start; ++k) advance(steps[k]);
    std::size_t aCount = 0;
    std::size_t bCount = 0;
    for (std::size_t k = start; k < stop; ++k) {
      if (steps[k].op != Op::add) ++aCount;
      if (steps[k].op != Op::remove) ++bCount;
    }
    out += "@@ -" + hunkRange(aSeen, aCount) + " +" + hunkRange(bSeen, bCount) + " @@\n";
    for (std::size_t k = start; k < stop; ++k) {
      appendLine(out, static_cast<char>(steps[k].op), steps[k].line);
      advance(steps[k]);
    }
    done = stop;
  }
  return out;
}

}  // namespace tagsmith
