// RunRecord: the facts a run writes down before a step whose interruption
// the next run must recognise, in a small file of the program's own (or,
// for a list's replacement, on the new list: see list_record.h).
//
// The record exists only across the step: it is written and made durable
// before the step begins and removed once the step's effect is durable, so
// a run that completes leaves none, but for the one that names a backup
// the board may still write into.  A run that finds one knows, from the
// files it names (by inode, size and change time), how far the step got,
// and never has to guess from what files look like.
//
// The file is a journal of entries, one line each, appended and synced: the
// last whole entry holds.  An entry torn by a power cut (no line end, or a
// checksum that does not match) was never synced, so the step it was to
// begin never began, and it is ignored.  An entry whose files are no
// longer there as it names them is stale, and the caller drops it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "job/job.h"

namespace tagsmith {

// The kinds of entry: of a list's replacement, in its directory; of the
// logs' rotation, beside the logs; and, beside them too, of a backup that
// the board may still write into (see the rotation).
namespace recordKind {
inline constexpr std::string_view list = "list";
inline constexpr std::string_view log = "log";
inline constexpr std::string_view backup = "backup";
}  // namespace recordKind

class RunRecord {
 public:
  RunRecord() = default;
  explicit RunRecord(std::string_view kind) : kind_(kind) {}

  [[nodiscard]] const std::string& kind() const { return kind_; }
  void set(const std::string& key, std::uint64_t value) { fields_[key] = value; }
  void set(const std::string& key, std::int64_t value) {
    fields_[key] = static_cast<std::uint64_t>(value);
  }
  // 0 for a fact the entry does not hold.
  [[nodiscard]] std::uint64_t number(const std::string& key) const;
  [[nodiscard]] bool holds(const std::string& key) const { return fields_.contains(key); }
  [[nodiscard]] std::int64_t length(const std::string& key) const {
    return static_cast<std::int64_t>(number(key));
  }

  // One entry, without its line end.
  [[nodiscard]] std::string encoded() const;
  // The entry a line holds; nothing for a torn or foreign line.
  [[nodiscard]] static std::optional<RunRecord> decoded(std::string_view line);

 private:
  std::string kind_;
  std::map<std::string, std::uint64_t> fields_;
};

// The last whole entry of the record `name`, of whatever kind: the one
// that holds.  Nothing when there is no record or none of its entries is
// whole.
[[nodiscard]] std::optional<RunRecord> readRecord(Job& job, const PlacedName& name);
// Appends the entry and makes it durable; the record's name in its
// directory is made durable by the directory sync that follows it.
void writeRecord(Job& job, const PlacedName& name, const RunRecord& entry);

}  // namespace tagsmith
