#include "job/recovery/run_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "job/vocabulary.h"

namespace tagsmith {
namespace {

constexpr std::string_view magic = "tagsmith-record";

// FNV-1a: enough to tell an entry that reached the disk whole from one a
// power cut tore or left half-written.
std::uint64_t checksumOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::optional<std::uint64_t> parseNumber(std::string_view text, int base) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::uint64_t RunRecord::number(const std::string& key) const {
  const auto it = fields_.find(key);
  return it == fields_.end() ? 0 : it->second;
}

std::string RunRecord::encoded() const {
  std::string line = std::string(magic) + " " + kind_;
  for (const auto& [key, value] : fields_) line += " " + key + "=" + std::to_string(value);
  char check[24];
  std::snprintf(check, sizeof check, " %016llx", static_cast<unsigned long long>(checksumOf(line)));
  return line + check;
}

std::optional<RunRecord> RunRecord::decoded(std::string_view line) {
  const std::size_t lastBlank = line.rfind(' ');
  if (lastBlank == std::string_view::npos) return std::nullopt;
  const std::string_view body = line.substr(0, lastBlank);
  const std::optional<std::uint64_t> check = parseNumber(line.substr(lastBlank + 1), 16);
  if (!check || *check != checksumOf(body)) return std::nullopt;
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= body.size();) {
    const std::size_t blank = std::min(body.find(' ', at), body.size());
    words.push_back(body.substr(at, blank - at));
    at = blank + 1;
  }
  if (words.size() < 2 || words[0] != magic) return std::nullopt;
  RunRecord record(words[1]);
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::size_t equals = words[i].find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> value = parseNumber(words[i].substr(equals + 1), 10);
    if (!value) return std::nullopt;
    record.fields_[std::string(words[i].substr(0, equals))] = *value;
  }
  return record;
}

std::optional<RunRecord> readRecord(Job& job, const PlacedName& name) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  if (!run.condition(
          [&] { return channels.identityOf(name, Presence::mayBeAbsent).isPlainFile(); }))
    return std::nullopt;
  std::optional<RunRecord> last;
  Text line;
  run.statement([&] { channels.openForInput(name, channel::record); });
  while (run.condition([&] { return !channels.atEndOfFile(channel::record); })) {
    run.statement([&] {
      channels.readLine(channel::record, line);
      if (!channels.lineEnded(channel::record)) return;
      std::optional<RunRecord> entry = RunRecord::decoded(line.bytes());
      if (entry) last = std::move(entry);
    });
  }
  run.statement([&] { channels.closeChannel(channel::record); });
  return last;
}

void writeRecord(Job& job, const PlacedName& name, const RunRecord& entry) {
  Statements& run = job.run;
  Channels& channels = job.channels;
  run.statement([&] { channels.openForAppend(name, channel::record); });
  run.statement([&] { channels.writeLine(channel::record, Text::fromBytes(entry.encoded())); });
  run.statement([&] { channels.syncChannel(channel::record); });
  run.statement([&] { channels.closeChannel(channel::record); });
}

}  // namespace tagsmith
