#include "runtime/channels/refusal_advice.h"

#include <cstdio>
#include <vector>

#include "runtime/base/host_errno.h"
#include "runtime/channels/channels.h"

namespace tagsmith {
namespace {

constexpr std::uint32_t readBit = 4;
constexpr std::uint32_t writeBit = 2;
constexpr std::uint32_t searchBit = 1;

std::string modeText(std::uint32_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string described(const std::string& path, const HostStatus& status) {
  return std::string(status.kind == HostKind::directory ? "the directory " : "the file ") + path +
         " (owner user " + std::to_string(status.owner) + ", group " +
         std::to_string(status.group) + ", mode " + modeText(status.mode) + ")";
}

std::uint32_t granted(const HostStatus& status, HostId user) {
  if (status.owner == user) return (status.mode >> 6) & 7;
  return ((status.mode >> 3) | status.mode) & 7;
}

// The rights of `wanted` that `status` does not grant, as words.
std::string missing(const HostStatus& status, HostId user, std::uint32_t wanted) {
  const std::uint32_t lacking = wanted & ~granted(status, user);
  std::vector<std::string> words;
  if (lacking & readBit) words.emplace_back("read");
  if (lacking & writeBit) words.emplace_back("write");
  if (lacking & searchBit) words.emplace_back("search");
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " or ") + word;
  return joined;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string readOnlyAdvice(std::uint32_t mode) {
  return "the file is read-only (mode " + modeText(mode) + ")";
}

std::string missingRightAdvice(HostFileSystem& fs, const std::string& hostPath) {
  struct Step {
    std::string path;
    std::uint32_t wanted;
  };
  std::vector<Step> steps;
  const HostResult<HostStatus> itself = fs.status(hostPath);
  std::string directory = parentOf(hostPath);
  if (itself.ok() && itself.value.kind == HostKind::directory) {
    steps.push_back({hostPath, readBit | searchBit});
  } else {
    steps.push_back({hostPath, readBit | writeBit});
    steps.push_back({directory, writeBit | searchBit});
    directory = parentOf(directory);
  }
  for (; !directory.empty(); directory = directory == "/" ? "" : parentOf(directory)) {
    steps.push_back({directory, searchBit});
  }
  // Root is refused by no mode bits: only the first file there is told.
  const HostId user = fs.effectiveUser();
  std::string first;
  for (const Step& step : steps) {
    const HostResult<HostStatus> status = fs.status(step.path);
    if (!status.ok() || status.value.kind == HostKind::missing) continue;
    if (first.empty()) first = described(step.path, status.value);
    const std::string rights = user == 0 ? "" : missing(status.value, user, step.wanted);
    if (rights.empty()) continue;
    return "user " + std::to_string(user) + ", whom this run acts as, has no " + rights +
           " right " + (status.value.kind == HostKind::directory ? "in " : "on ") +
           described(step.path, status.value);
  }
  if (first.empty()) return "";
  return "this run acts as user " + std::to_string(user) + "; " + first;
}

void Channels::explainRefusal(ErrorContext& context) {
  if (!Errno(context.errnoValue).accessDenied() || context.hostPath.empty() ||
      !context.advice.empty())
    return;
  context.advice = missingRightAdvice(fs_, context.hostPath);
}

}  // namespace tagsmith
