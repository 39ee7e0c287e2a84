#include "job/list/list_record.h"

#include <array>
#include <cstdint>
#include <string>

#include "job/list/list_names.h"
#include "job/vocabulary.h"
#include "runtime/channels/read_digest.h"

namespace tagsmith {
namespace {

// The facts an entry of a list's replacement may hold, in the order the
// note packs them; a new one goes at the end, so that older notes still
// read.
constexpr std::array<const char*, 11> noteFacts = {
    "new",        "old",        "oldsize",  "oldchange", "readlength", "readdigest",
    "headlength", "headdigest", "capitals", "started",   "newlength"};
constexpr char noteMagic = 'L';
constexpr std::size_t checkBytes = 4;

void putNumber(std::string& bytes, std::uint64_t value) {
  do {
    const auto low = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
    bytes.push_back(static_cast<char>(value != 0 ? low | 0x80 : low));
  } while (value != 0);
}

std::optional<std::uint64_t> takeNumber(std::string_view& bytes) {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 64 && !bytes.empty(); shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    value |= std::uint64_t{byte & 0x7FU} << shift;
    if ((byte & 0x80U) == 0) return value;
  }
  return std::nullopt;
}

std::string checkOf(std::string_view bytes) {
  ReadDigest digest;
  digest.add(bytes);
  std::string check;
  for (std::size_t i = 0; i < checkBytes; ++i) {
    check.push_back(static_cast<char>((digest.value() >> (8 * i)) & 0xFF));
  }
  return check;
}

bool namesFile(const std::optional<RunRecord>& entry, const FileIdentity& made) {
  return entry && entry->kind() == recordKind::list && made.isFile(entry->number("new"));
}

}  // namespace

std::string packedEntry(const RunRecord& entry) {
  std::string bytes(1, noteMagic);
  std::uint64_t held = 0;
  for (std::size_t i = 0; i < noteFacts.size(); ++i) {
    if (entry.holds(noteFacts[i])) held |= std::uint64_t{1} << i;
  }
  putNumber(bytes, held);
  for (const char* fact : noteFacts) {
    if (entry.holds(fact)) putNumber(bytes, entry.number(fact));
  }
  return bytes + checkOf(bytes);
}

std::optional<RunRecord> unpackedEntry(std::string_view note) {
  if (note.size() < 1 + checkBytes || note.front() != noteMagic) return std::nullopt;
  std::string_view body = note.substr(0, note.size() - checkBytes);
  if (checkOf(body) != note.substr(body.size())) return std::nullopt;
  body.remove_prefix(1);
  const std::optional<std::uint64_t> held = takeNumber(body);
  if (!held || (*held >> noteFacts.size()) != 0) return std::nullopt;
  RunRecord entry(recordKind::list);
  for (std::size_t i = 0; i < noteFacts.size(); ++i) {
    if ((*held & (std::uint64_t{1} << i)) == 0) continue;
    const std::optional<std::uint64_t> value = takeNumber(body);
    if (!value) return std::nullopt;
    entry.set(noteFacts[i], *value);
  }
  if (!body.empty()) return std::nullopt;
  return entry;
}

bool noteListRecord(Job& job, const RunRecord& entry) {
  bool noted = false;
  job.run.statement([&] {
    noted = job.channels.noteOnOpen(channel::newFileList, listRecordNote, packedEntry(entry));
  });
  return noted;
}

void writeListRecord(Job& job, const RunRecord& entry) {
  if (job.run.condition([&] {
        return !job.channels.noteDurably(newListOf(job), listRecordNote, packedEntry(entry));
      })) {
    writeRecord(job, recordOf(job), entry);
  }
}

std::optional<RunRecord> readListRecord(Job& job, const FileIdentity& made) {
  std::optional<RunRecord> noted;
  job.run.statement([&] {
    const std::optional<std::string> note = job.channels.noteOf(newListOf(job), listRecordNote);
    if (note) noted = unpackedEntry(*note);
  });
  if (job.run.condition([&] { return namesFile(noted, made); })) return noted;
  std::optional<RunRecord> filed = readRecord(job, recordOf(job));
  if (job.run.condition([&] { return namesFile(filed, made); })) return filed;
  return std::nullopt;
}

}  // namespace tagsmith
