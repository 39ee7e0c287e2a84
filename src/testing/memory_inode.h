// Inode: one file or directory of MemoryFileSystem, with its power-cut model.
//
// A file holds its present bytes, the bytes as of its last sync, and the
// changes made since then.  A directory holds its present entries, the
// entries as of its last syncDirectory, and the entry changes made since.
// A power cut keeps the durable state and lets some of the changes survive:
// for a file, a prefix of its changes in the order they were made (a write
// counts one step per byte, so a half-written block can survive); for a
// directory, any subset of its entry changes, each one on its own.  Disks
// are kinder than that (journals keep directory changes in order), but a
// program that is safe under this model is safe on every one of them, and
// the directory side is exactly where delete-then-rename breaks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fs/host_fs.h"

namespace tagsmith {

struct CutPolicy {
  enum class Data { dropUnsynced, keepAll, keepPrefix, random };
  enum class Entries { loseAll, keepAll, random };
  Data data = Data::dropUnsynced;
  // keepPrefix: the steps of each file's unsynced changes that survive.
  std::int64_t prefix = 0;
  Entries entries = Entries::loseAll;
  std::uint32_t seed = 0;  // for the random policies
};

struct Inode;
using InodeMap = std::map<std::string, std::shared_ptr<Inode>>;

struct DataChange {
  bool truncate = false;
  std::int64_t at = 0;  // the offset written, or the length cut to
  std::string bytes;
};

struct EntryChange {
  enum class Kind { add, remove, move };
  Kind kind;
  std::string name;
  std::string to;  // move only: the new name in the same directory
  std::shared_ptr<Inode> inode;
};

struct Inode {
  explicit Inode(HostKind k) : kind(k) {}

  HostKind kind;
  std::uint64_t number = 0;  // told as its inode number, unique in its file system
  bool writable = true;
  bool lockedByOther = false;
  // Owners and modes are applied at once and kept by a power cut: the
  // model is about data and entries, and the program sets them before the
  // sync that makes a file's data durable.
  std::uint32_t mode = 0644;
  HostId owner = 0;
  HostId group = 0;
  // Extended attributes, name -> value.  Unlike owners and modes, one
  // given or taken away since the file's last sync may be lost by a power
  // cut, or reach the disk while the data written before it does not:
  // the program keeps facts in them that must come with the data.  The
  // access list stays as it is, with the mode it sets.
  std::map<std::string, std::string> attributes;
  std::map<std::string, std::string> syncedAttributes;
  // Gives the inode an attribute; an access list (which must be one) sets
  // the permission bits too.  EINVAL for a value that is no access list.
  int putAttribute(const std::string& name, const std::string& value);
  // A symbolic link (kind link): the path it holds.
  std::string target;
  // A clock of changes, not of time: every change to the inode's data,
  // rights or names gives it the next tick, as ctime moves on a disk.
  std::int64_t changeTime = 0;
  void changed();

  std::string data;
  std::string synced;
  std::vector<DataChange> unsynced;

  InodeMap entries;
  InodeMap durableEntries;
  std::vector<EntryChange> unsyncedEntries;

  void write(std::int64_t offset, std::string_view bytes);
  void truncate(std::int64_t length);
  void sync();

  void addEntry(const std::string& name, std::shared_ptr<Inode> inode);
  void removeEntry(const std::string& name);
  void moveEntry(const std::string& from, const std::string& to);
  void syncEntries();

  // A file's sync that failed: as Linux does after a failed fsync, the
  // changes pending until then are taken as written (the pages are marked
  // clean) without reaching the disk.  The present bytes keep them, a later
  // sync no longer makes them durable, and a power cut loses them.  A
  // directory's entry changes are not dropped that way: the file system's
  // journal still holds them, so a failed syncDirectory leaves them pending.
  void failSync();

  // Setup: the present state becomes durable with nothing pending.
  void makeDurable();
  void cut(const CutPolicy& policy, std::mt19937& random);
};

}  // namespace tagsmith
