#include "testing/memory_inode.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "runtime/fs/access_list.h"

namespace tagsmith {
namespace {

void applyWrite(std::string& data, std::int64_t offset, std::string_view bytes) {
  const auto at = static_cast<std::size_t>(offset);
  // Writing past the end leaves a hole of zero bytes, as on POSIX.
  if (data.size() < at + bytes.size()) data.resize(at + bytes.size(), '\0');
  std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

std::int64_t steps(const DataChange& change) {
  return change.truncate ? 1 : static_cast<std::int64_t>(change.bytes.size());
}

std::int64_t survivingSteps(const CutPolicy& policy, std::int64_t total, std::mt19937& random) {
  switch (policy.data) {
    case CutPolicy::Data::dropUnsynced:
      return 0;
    case CutPolicy::Data::keepAll:
      return total;
    case CutPolicy::Data::keepPrefix:
      return std::min(policy.prefix, total);
    case CutPolicy::Data::random:
      return static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(total + 1));
  }
  return 0;
}

bool entrySurvives(const CutPolicy& policy, std::mt19937& random) {
  switch (policy.entries) {
    case CutPolicy::Entries::loseAll:
      return false;
    case CutPolicy::Entries::keepAll:
      return true;
    case CutPolicy::Entries::random:
      // The raw engine output, not a distribution: its sequence is fixed by
      // the standard, so a seed means the same cut with every library.
      return (random() & 1U) != 0;
  }
  return false;
}

// Whether a file's attributes fall back to those of its last sync.  Those
// given since are kept with what survives of its data under keepPrefix,
// which thus also leaves them with none of the data written before them.
bool attributesLost(const CutPolicy& policy, std::mt19937& random) {
  switch (policy.data) {
    case CutPolicy::Data::dropUnsynced:
      return true;
    case CutPolicy::Data::keepAll:
    case CutPolicy::Data::keepPrefix:
      return false;
    case CutPolicy::Data::random:
      return (random() & 1U) != 0;
  }
  return true;
}

// Applied to a directory's durable entries, where the change may meet an
// entry that an earlier, lost change would have made or taken away.
void applyEntry(InodeMap& entries, const EntryChange& change) {
  const auto dropIfSame = [&](const std::string& name) {
    const auto it = entries.find(name);
    if (it != entries.end() && it->second == change.inode) entries.erase(it);
  };
  switch (change.kind) {
    case EntryChange::Kind::add:
      entries[change.name] = change.inode;
      break;
    case EntryChange::Kind::remove:
      dropIfSame(change.name);
      break;
    case EntryChange::Kind::move:
      dropIfSame(change.name);
      entries[change.to] = change.inode;
      break;
  }
}

void applyData(std::string& data, const DataChange& change) {
  if (change.truncate) {
    data.resize(static_cast<std::size_t>(change.at), '\0');
  } else {
    applyWrite(data, change.at, change.bytes);
  }
}

// One clock for every inode: a file made after another was deleted never
// shows the deleted one's time, whatever inode number it is given.
std::int64_t changeClock = 0;

}  // namespace

void Inode::changed() {
  changeTime = ++changeClock;
}

int Inode::putAttribute(const std::string& name, const std::string& value) {
  if (name == accessListAttribute) {
    const std::optional<AccessList> list = AccessList::parse(value);
    if (!list) return EINVAL;
    mode = (mode & ~0777U) | list->permissionBits();
    writable = (mode & 0222) != 0;
  }
  attributes[name] = value;
  changed();
  return 0;
}

void Inode::write(std::int64_t offset, std::string_view bytes) {
  changed();
  applyWrite(data, offset, bytes);
  // Consecutive writes are one change, so a file written block by block
  // keeps one record rather than one per block.
  if (!unsynced.empty() && !unsynced.back().truncate &&
      unsynced.back().at + static_cast<std::int64_t>(unsynced.back().bytes.size()) == offset) {
    unsynced.back().bytes.append(bytes);
  } else {
    unsynced.push_back({false, offset, std::string(bytes)});
  }
}

void Inode::truncate(std::int64_t length) {
  changed();
  data.resize(static_cast<std::size_t>(length), '\0');
  unsynced.push_back({true, length, {}});
}

// The pending changes reach the disk, not the present bytes: those may
// hold changes that a failed sync dropped.
void Inode::sync() {
  for (const DataChange& change : unsynced) applyData(synced, change);
  unsynced.clear();
  syncedAttributes = attributes;
}

void Inode::addEntry(const std::string& name, std::shared_ptr<Inode> inode) {
  inode->changed();
  entries[name] = inode;
  unsyncedEntries.push_back({EntryChange::Kind::add, name, {}, std::move(inode)});
}

void Inode::removeEntry(const std::string& name) {
  const auto it = entries.find(name);
  it->second->changed();
  unsyncedEntries.push_back({EntryChange::Kind::remove, name, {}, it->second});
  entries.erase(it);
}

void Inode::moveEntry(const std::string& from, const std::string& to) {
  const auto it = entries.find(from);
  auto inode = it->second;
  inode->changed();
  entries.erase(it);
  entries[to] = inode;
  unsyncedEntries.push_back({EntryChange::Kind::move, from, to, std::move(inode)});
}

void Inode::syncEntries() {
  durableEntries = entries;
  unsyncedEntries.clear();
}

void Inode::failSync() {
  unsynced.clear();
}

void Inode::makeDurable() {
  synced = data;
  unsynced.clear();
  syncedAttributes = attributes;
  syncEntries();
}

void Inode::cut(const CutPolicy& policy, std::mt19937& random) {
  if (kind == HostKind::directory) {
    InodeMap survived = durableEntries;
    for (const EntryChange& change : unsyncedEntries) {
      if (entrySurvives(policy, random)) applyEntry(survived, change);
    }
    entries = std::move(survived);
    syncEntries();
    return;
  }
  if (attributes != syncedAttributes && attributesLost(policy, random)) {
    std::map<std::string, std::string> kept = syncedAttributes;
    const std::string accessList(accessListAttribute);
    if (const auto list = attributes.find(accessList); list != attributes.end()) {
      kept[list->first] = list->second;
    } else {
      kept.erase(accessList);
    }
    attributes = std::move(kept);
  }
  std::int64_t total = 0;
  for (const DataChange& change : unsynced) total += steps(change);
  std::int64_t left = survivingSteps(policy, total, random);
  std::string survived = synced;
  for (const DataChange& change : unsynced) {
    if (left == 0) break;
    if (change.truncate) {
      survived.resize(static_cast<std::size_t>(change.at), '\0');
      --left;
      continue;
    }
    const auto kept = std::min<std::int64_t>(left, steps(change));
    applyWrite(survived, change.at,
               std::string_view(change.bytes).substr(0, static_cast<std::size_t>(kept)));
    left -= kept;
  }
  data = std::move(survived);
  makeDurable();
}

}  // namespace tagsmith
