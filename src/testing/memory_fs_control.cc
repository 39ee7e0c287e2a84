// The test side of MemoryFileSystem: setting up a disk, looking at it,
// arming faults and cutting the power.
#include <random>
#include <stdexcept>

#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

// Setup works straight on the inode tree under root_, entering each new inode in both the present
// and the durable entries of its directory, so that a power cut before the first sync still finds
// it. Changes to something already there look it up through find and throw std::logic_error when
// nothing is at the path. Faults and hooks are only recorded here, under call or mutation counts
// for the host calls to meet later, and powerCut ends by walking the inodes themselves.
void putDurableEntry(Inode& directory, const std::string& name, std::shared_ptr<Inode> inode) {
  directory.entries[name] = inode;
  directory.durableEntries[name] = std::move(inode);
}

}  // namespace

// The slash appended to the path flushes the last part like the others, and empty parts are
// skipped: "/a//b" and "a/b" reach the same directory, and "" gives the root. Links are not
// followed here; one on the way throws, as a file does.
std::shared_ptr<Inode> MemoryFileSystem::setupDirectory(const std::string& path) {
  std::shared_ptr<Inode> directory = root_;
  std::string part;
  for (const char c : path + "/") {
    if (c != '/') {
      part += c;
      continue;
    }
    if (part.empty()) continue;
    const auto it = directory->entries.find(part);
    if (it == directory->entries.end()) {
      auto made = newInode(HostKind::directory);
      putDurableEntry(*directory, part, made);
      directory = std::move(made);
    } else if (it->second->kind == HostKind::directory) {
      directory = it->second;
    } else {
      throw std::logic_error("not a directory on the way to " + path);
    }
    part.clear();
  }
  return directory;
}

void MemoryFileSystem::makeDirectory(const std::string& path) {
  setupDirectory(path);
}

void MemoryFileSystem::putFile(const std::string& path, std::string_view bytes) {
  // For "/d/new" the slash is at 2, giving directory "/d" and name "new". Without a slash, npos +
  // 1 wraps to 0, so the whole path is the name and the directory is the root.
  const auto slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  auto directory = setupDirectory(path.substr(0, slash == std::string::npos ? 0 : slash));
  // The reference is to the map's own slot, which is null for a new name and filled at once; an
  // existing file keeps its inode, so open handles see the new bytes.
  auto& inode = directory->entries[name];
  if (!inode) {
    inode = newInode(HostKind::regular);
    directory->durableEntries[name] = inode;
  }
  if (inode->kind != HostKind::regular) throw std::logic_error("not a file: " + path);
  inode->data = std::string(bytes);
  inode->makeDurable();
}

void MemoryFileSystem::setWritable(const std::string& path, bool writable) {
  const Found found = find(path);
  if (!found.inode) throw std::logic_error("nothing at " + path);
  found.inode->writable = writable;
  // Clearing takes all three write bits, setting gives back only the owner's: 0666 becomes 0444
  // and then 0644.
  found.inode->mode = writable ? found.inode->mode | 0200 : found.inode->mode & ~0222U;
}

HostResult<HostHandle> MemoryFileSystem::openOrCreate(const std::string& path, HostAccess access) {
  const Found found = find(path);
  openingForOther_ = true;
  // Opening found.path instead of the link lets a dangling link's target be created where it
  // points. Creation is asked for only when find met no inode.
  const HostResult<HostHandle> opened =
      open(found.path.empty() ? path : found.path, access, !found.inode);
  openingForOther_ = false;
  return opened;
}

void MemoryFileSystem::endProgram() {
  // A directory lock lives in its handle, so erasing the handle releases the lock as well.
  std::erase_if(handles_, [](const auto& entry) { return entry.second.program; });
  programRunning_ = false;
}

void MemoryFileSystem::makeLink(const std::string& path, const std::string& target) {
  const auto slash = path.rfind('/');
  auto directory = setupDirectory(path.substr(0, slash == std::string::npos ? 0 : slash));
  auto link = newInode(HostKind::link);
  link->target = target;
  link->mode = 0777;
  putDurableEntry(*directory, path.substr(slash + 1), std::move(link));
}

void MemoryFileSystem::makeHardLink(const std::string& existing, const std::string& path) {
  const Found found = find(existing, false);
  if (!found.inode || found.inode->kind != HostKind::regular) {
    throw std::logic_error("no file at " + existing);
  }
  const auto slash = path.rfind('/');
  auto directory = setupDirectory(path.substr(0, slash == std::string::npos ? 0 : slash));
  putDurableEntry(*directory, path.substr(slash + 1), found.inode);
}

void MemoryFileSystem::setAttributes(const std::string& path, HostId owner, HostId group,
                                     std::uint32_t mode) {
  const Found found = find(path);
  if (!found.inode) throw std::logic_error("nothing at " + path);
  found.inode->owner = owner;
  found.inode->group = group;
  found.inode->mode = mode;
  found.inode->writable = (mode & 0222) != 0;
}

void MemoryFileSystem::putExtendedAttribute(const std::string& path, const std::string& name,
                                            const std::string& value) {
  const Found found = find(path);
  if (!found.inode) throw std::logic_error("nothing at " + path);
  if (found.inode->putAttribute(name, value) != 0) throw std::logic_error("no access list");
  found.inode->syncedAttributes = found.inode->attributes;
}

std::map<std::string, std::string> MemoryFileSystem::extendedAttributes(
    const std::string& path) const {
  const Found found = find(path);
  if (!found.inode) throw std::logic_error("nothing at " + path);
  return found.inode->attributes;
}

void MemoryFileSystem::runAs(HostId user, std::vector<HostId> groups) {
  user_ = startUser_ = user;
  groups_ = startGroups_ = std::move(groups);
}

void MemoryFileSystem::setLockedByOther(const std::string& path, bool locked) {
  const Found found = find(path);
  if (!found.inode) throw std::logic_error("nothing at " + path);
  found.inode->lockedByOther = locked;
}

std::optional<std::string> MemoryFileSystem::fileBytes(const std::string& path) const {
  const Found found = find(path);
  if (!found.inode || found.inode->kind != HostKind::regular) return std::nullopt;
  return found.inode->data;
}

std::map<std::string, std::string> MemoryFileSystem::files() const {
  std::map<std::string, std::string> out;
  // Iterative walk: the root's entries first, then each directory found.
  std::vector<std::pair<std::string, std::shared_ptr<Inode>>> pending{{"", root_}};
  while (!pending.empty()) {
    auto [prefix, directory] = std::move(pending.back());
    pending.pop_back();
    // Links are neither listed nor entered, so a loop of them cannot keep the walk going and a
    // file shows under its own path alone.
    for (const auto& [name, inode] : directory->entries) {
      const std::string path = prefix + "/" + name;
      if (inode->kind == HostKind::regular) out[path] = inode->data;
      if (inode->kind == HostKind::directory) pending.emplace_back(path, inode);
    }
  }
  return out;
}

void MemoryFileSystem::failCall(FsOp op, int nth, int errnoValue) {
  // The fault is kept as an absolute count: after 4 calls, nth 1 is stored as 5.
  faults_.push_back({op, calls(op) + nth, errnoValue, std::nullopt});
}

void MemoryFileSystem::shortWrite(int nth, std::size_t written) {
  faults_.push_back({FsOp::writeAt, calls(FsOp::writeAt) + nth, 0, written});
}

void MemoryFileSystem::afterMutation(std::int64_t k, std::function<void()> hook) {
  // A second hook for the same k replaces the first.
  hooks_[k] = std::move(hook);
}

void MemoryFileSystem::powerCut(const CutPolicy& policy) {
  // Goes first, so that an inode held by nothing but a handle is gone before the walk and is not
  // cut.
  handles_.clear();
  // One generator serves all inodes in creation order, so the same seed on the same disk history
  // gives the same cut.
  std::mt19937 random(policy.seed);
  std::vector<std::weak_ptr<Inode>> alive;
  for (const auto& weak : inodes_) {
    if (const auto inode = weak.lock()) {
      inode->cut(policy, random);
      alive.push_back(weak);
    }
  }
  inodes_ = std::move(alive);
}

}  // namespace tagsmith
