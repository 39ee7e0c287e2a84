#include "testing/memory_fs.h"

#include <algorithm>
#include <cerrno>

#include "runtime/fs/access_list.h"

namespace tagsmith {
namespace {

// Drops empty parts and "." but keeps ".." for find to resolve, so "/a//./b" gives a and b. The
// slash added to the end makes the loop store the last part too.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path + "/") {
    if (c != '/') {
      part += c;
      continue;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return parts;
}

bool canRead(HostAccess access) {
  return access != HostAccess::write;
}
bool canWrite(HostAccess access) {
  return access != HostAccess::read;
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() {
  root_ = newInode(HostKind::directory);
}

std::shared_ptr<Inode> MemoryFileSystem::newInode(HostKind kind) {
  auto inode = std::make_shared<Inode>(kind);
  inodes_.push_back(inode);
  inode->number = ++inodesMade_;
  return inode;
}

// The walk keeps the directories it went through, so that ".." and a
// relative link go on from where the walk stands, as on POSIX.
MemoryFileSystem::Found MemoryFileSystem::find(const std::string& path, bool followLast) const {
  std::vector<std::string> pending = components(path);
  // Reversed so that the next part is popped from the back, and the parts of a link's target can
  // be pushed on top, to be walked before whatever followed the link.
  std::reverse(pending.begin(), pending.end());
  std::vector<std::pair<std::string, std::shared_ptr<Inode>>> walked;
  const auto here = [&] { return walked.empty() ? root_ : walked.back().second; };
  const auto pathOf = [&](const std::string& name) {
    std::string joined;
    for (const auto& step : walked) joined += "/" + step.first;
    return name.empty() ? (joined.empty() ? "/" : joined) : joined + "/" + name;
  };
  Found found;
  int linksFollowed = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == "..") {
      // At the root ".." stays at the root.
      if (!walked.empty()) walked.pop_back();
      continue;
    }
    const std::shared_ptr<Inode> directory = here();
    const bool last = pending.empty();
    const auto it = directory->entries.find(part);
    const std::shared_ptr<Inode> inode = it == directory->entries.end() ? nullptr : it->second;
    // A link in the middle of a path is followed whatever followLast says; the flag decides only
    // about one at the end, so that remove, say, acts on the link and not on what it leads to.
    if (inode && inode->kind == HostKind::link && (!last || followLast)) {
      // Forty links are followed and the next one fails, which ends a walk through links that lead
      // to each other.
      if (++linksFollowed > 40) {
        found.errnoValue = ELOOP;
        return found;
      }
      // The link was not added to walked, so a relative target starts from the directory that
      // holds it: /a/l leading to ../b ends at /b. An absolute target starts again from the root.
      if (inode->target.starts_with('/')) walked.clear();
      std::vector<std::string> parts = components(inode->target);
      pending.insert(pending.end(), parts.rbegin(), parts.rend());
      continue;
    }
    // A last part that does not exist is no error here: inode is null, but parent and name are
    // set, so open and renameNoReplace know where a new entry goes. A caller has to check
    // errnoValue and then inode.
    if (last) {
      found.parent = directory;
      found.name = part;
      found.inode = inode;
      found.path = pathOf(part);
      return found;
    }
    if (!inode) {
      found.errnoValue = ENOENT;
      return found;
    }
    if (inode->kind != HostKind::directory) {
      found.errnoValue = ENOTDIR;
      return found;
    }
    walked.emplace_back(part, inode);
  }
  // The root, or a path whose last step was "..": the directory reached.
  found.inode = here();
  found.path = pathOf("");
  return found;
}

const MemoryFileSystem::Fault* MemoryFileSystem::enter(FsOp op) {
  // Counted per operation and before any other check, so a fault planned for the third open meets
  // the third open even when the first two failed. A null result means the call goes on as usual.
  const auto count = ++calls_[static_cast<std::size_t>(op)];
  for (const Fault& fault : faults_) {
    if (fault.op == op && fault.at == count) return &fault;
  }
  return nullptr;
}

void MemoryFileSystem::mutated() {
  ++mutations_;
  const auto it = hooks_.find(mutations_);
  if (it == hooks_.end()) return;
  // Taken out of the map before it runs, because a hook may set another hook or change the disk
  // and so come back into mutated. Each hook therefore runs once.
  const auto hook = std::move(it->second);
  hooks_.erase(it);
  hook();
}

MemoryFileSystem::Handle* MemoryFileSystem::handleFor(HostHandle file) {
  const auto it = handles_.find(file.id());
  return it == handles_.end() ? nullptr : &it->second;
}

HostResult<HostHandle> MemoryFileSystem::open(const std::string& path, HostAccess access,
                                              bool create) {
  if (const Fault* fault = enter(FsOp::open)) return HostFailure{fault->errnoValue};
  // Only a plain read follows a link at the end. A create finds the link itself and gets EEXIST,
  // even if the link leads nowhere, and another open for writing gets ELOOP.
  Found found = find(path, !create && !canWrite(access));
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  bool created = false;
  if (create) {
    // Has to come before the parent is used: the root, or a path ending in "..", is found with an
    // inode but no parent.
    if (found.inode) return HostFailure{EEXIST};
    if (!found.parent->writable) return HostFailure{EACCES};
    found.inode = newInode(HostKind::regular);
    found.inode->owner = user_;
    // Needs at least one group in groups_; becomeUser keeps that so by leaving exactly one.
    found.inode->group = groups_.front();
    found.parent->addEntry(found.name, found.inode);
    created = true;
  } else if (!found.inode) {
    return HostFailure{ENOENT};
  } else if (found.inode->kind == HostKind::link) {
    return HostFailure{ELOOP};
  } else if (found.inode->kind == HostKind::directory && canWrite(access)) {
    return HostFailure{EISDIR};
  } else if (canWrite(access) && !found.inode->writable) {
    return HostFailure{EACCES};
  }
  if (canWrite(access)) {
    // A hold does not stop the open: the writer gets its handle, and each handle holding writers
    // off this inode is marked, for writerWaiting to report.
    for (auto& [id, other] : handles_) {
      if (other.inode == found.inode && other.holdsOffWriters) other.writerCame = true;
    }
  }
  const int handle = nextHandle_++;
  handles_[handle] = {found.inode, access};
  handles_[handle].program = programRunning_ && !openingForOther_;
  // Only a create counts as a change. The handle is in the table by now, so a hook that runs here
  // sees the open completed.
  if (created) mutated();
  return HostHandle(handle);
}

HostResult<std::size_t> MemoryFileSystem::readAt(HostHandle file, std::int64_t offset, char* buffer,
                                                 std::size_t size) {
  if (const Fault* fault = enter(FsOp::readAt)) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h || !canRead(h->access)) return HostFailure{EBADF};
  if (h->inode->kind == HostKind::directory) return HostFailure{EISDIR};
  const std::string& data = h->inode->data;
  const auto at = static_cast<std::size_t>(offset);
  if (at >= data.size()) return std::size_t{0};
  // A read may come back short: 10 bytes asked at offset 95 of a 100-byte file give 5, and with a
  // readLimit_ of 3 they give 3.
  const std::size_t count = std::min({size, data.size() - at, readLimit_.value_or(size)});
  data.copy(buffer, count, at);
  return count;
}

HostResult<std::size_t> MemoryFileSystem::writeAt(HostHandle file, std::int64_t offset,
                                                  const char* data, std::size_t size) {
  const Fault* fault = enter(FsOp::writeAt);
  if (fault && !fault->written) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h || !canWrite(h->access)) return HostFailure{EBADF};
  // A fault with `written` set makes a short write and not an error: with `written` 4 and size 10,
  // the first 4 bytes land and 4 is returned.
  const std::size_t count = fault ? std::min(*fault->written, size) : size;
  // Nothing was stored, so this does not count as a change and no hook runs.
  if (count == 0) return std::size_t{0};
  h->inode->write(offset, std::string_view(data, count));
  mutated();
  return count;
}

HostResult<std::int64_t> MemoryFileSystem::size(HostHandle file) {
  if (const Fault* fault = enter(FsOp::size)) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  return static_cast<std::int64_t>(h->inode->data.size());
}

HostResult<void> MemoryFileSystem::truncate(HostHandle file, std::int64_t length) {
  if (const Fault* fault = enter(FsOp::truncate)) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  // EINVAL, where writeAt answers EBADF, as Linux does for ftruncate on a descriptor not open for
  // writing.
  if (!canWrite(h->access)) return HostFailure{EINVAL};
  h->inode->truncate(length);
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::sync(HostHandle file) {
  const Fault* fault = enter(FsOp::sync);
  // Looked up before the fault is answered, unlike in size or truncate, because a failed sync has
  // an effect of its own: the inode is told through failSync.
  Handle* h = handleFor(file);
  if (fault) {
    if (h) h->inode->failSync();
    return HostFailure{fault->errnoValue};
  }
  if (!h) return HostFailure{EBADF};
  h->inode->sync();
  // A sync counts as a change too, so a hook can be set to run right after one.
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::close(HostHandle file) {
  if (const Fault* fault = enter(FsOp::close)) {
    // As on POSIX, the handle is gone even when close reports a failure.
    handles_.erase(file.id());
    return HostFailure{fault->errnoValue};
  }
  // A directory lock and a hold on writers are kept in the handle, so erasing it ends them as
  // well. Closing the same handle twice gives EBADF.
  if (handles_.erase(file.id()) != 1) return HostFailure{EBADF};
  return {};
}

// Neither counted nor open to faults, as a bool leaves no room for an errno. An unknown handle
// reads as not locked, and the access asked for makes no difference.
bool MemoryFileSystem::lockedByOther(HostHandle file, HostAccess) {
  Handle* h = handleFor(file);
  return h && h->inode->lockedByOther;
}

HostResult<void> MemoryFileSystem::remove(const std::string& path) {
  if (const Fault* fault = enter(FsOp::remove)) return HostFailure{fault->errnoValue};
  const Found found = find(path, false);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  // Comes before the parent is used, since a path found without a parent leads to a directory and
  // ends here.
  if (found.inode->kind == HostKind::directory) return HostFailure{EISDIR};
  if (!found.parent->writable) return HostFailure{EACCES};
  found.parent->removeEntry(found.name);
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  if (const Fault* fault = enter(FsOp::rename)) return HostFailure{fault->errnoValue};
  const Found source = find(from, false);
  if (source.errnoValue != 0) return HostFailure{source.errnoValue};
  if (!source.inode) return HostFailure{ENOENT};
  const Found target = find(to, false);
  if (target.errnoValue != 0) return HostFailure{target.errnoValue};
  // The root, or a path ending in "..", has no entry of its own that could be moved or made.
  if (!source.parent || !target.parent) return HostFailure{EBUSY};
  // The target was found without following a link at its end, so a link there blocks the rename
  // too, and so does renaming a file to its own name.
  if (target.inode) return HostFailure{EEXIST};
  // Stops a directory from being moved below itself, as from /a to /a/b. The added slash keeps /ab
  // from matching /a.
  if (to.rfind(from + "/", 0) == 0) return HostFailure{EINVAL};
  if (!source.parent->writable || !target.parent->writable) return HostFailure{EACCES};
  if (source.parent == target.parent) {
    // Within one directory the move is a single entry change, unlike the two below.
    source.parent->moveEntry(source.name, target.name);
  } else {
    // Two directories, two entry changes: a power cut may keep either.
    source.parent->removeEntry(source.name);
    target.parent->addEntry(target.name, source.inode);
  }
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::syncDirectory(const std::string& path) {
  if (const Fault* fault = enter(FsOp::syncDirectory)) return HostFailure{fault->errnoValue};
  const Found found = find(path);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind != HostKind::directory) return HostFailure{ENOTDIR};
  found.inode->syncEntries();
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::syncOpenDirectory(HostHandle directory) {
  if (const Fault* fault = enter(FsOp::syncDirectory)) return HostFailure{fault->errnoValue};
  const Handle* h = handleFor(directory);
  if (!h) return HostFailure{EBADF};
  if (h->inode->kind != HostKind::directory) return HostFailure{ENOTDIR};
  h->inode->syncEntries();
  mutated();
  return {};
}

HostResult<HostStatus> MemoryFileSystem::status(const std::string& path) {
  if (const Fault* fault = enter(FsOp::status)) return HostFailure{fault->errnoValue};
  return statusAt(path, true);
}

HostResult<HostStatus> MemoryFileSystem::linkStatus(const std::string& path) {
  if (const Fault* fault = enter(FsOp::linkStatus)) return HostFailure{fault->errnoValue};
  return statusAt(path, false);
}

HostResult<HostStatus> MemoryFileSystem::statusAt(const std::string& path, bool followLast) const {
  const Found found = find(path, followLast);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  return statusOf(found.inode);
}

HostStatus MemoryFileSystem::statusOf(const std::shared_ptr<Inode>& inode) const {
  HostStatus result;
  result.kind = inode->kind;
  result.writable = inode->kind == HostKind::regular && inode->writable;
  result.size = static_cast<std::int64_t>(inode->kind == HostKind::link ? inode->target.size()
                                                                        : inode->data.size());
  result.mode = inode->mode;
  result.owner = inode->owner;
  result.group = inode->group;
  result.device = 1;
  result.inode = inode->number;
  result.links = linksTo(inode);
  result.changeTime = inode->changeTime;
  return result;
}

HostResult<HostStatus> MemoryFileSystem::openStatus(HostHandle file) {
  if (const Fault* fault = enter(FsOp::openStatus)) return HostFailure{fault->errnoValue};
  const Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  return statusOf(h->inode);
}

std::uint64_t MemoryFileSystem::linksTo(const std::shared_ptr<Inode>& inode) const {
  std::uint64_t links = 0;
  std::vector<const Inode*> directories{root_.get()};
  while (!directories.empty()) {
    const Inode* directory = directories.back();
    directories.pop_back();
    for (const auto& [name, entry] : directory->entries) {
      if (entry == inode) ++links;
      if (entry->kind == HostKind::directory) directories.push_back(entry.get());
    }
  }
  return std::max<std::uint64_t>(links, 1);
}

HostResult<std::string> MemoryFileSystem::linkTarget(const std::string& path) {
  if (const Fault* fault = enter(FsOp::linkTarget)) return HostFailure{fault->errnoValue};
  const Found found = find(path, false);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind != HostKind::link) return HostFailure{EINVAL};
  return found.inode->target;
}

HostResult<void> MemoryFileSystem::setOwner(HostHandle file, HostId owner, HostId group) {
  if (const Fault* fault = enter(FsOp::setOwner)) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  Inode& inode = *h->inode;
  if (user_ != 0) {
    const bool inGroup = std::find(groups_.begin(), groups_.end(), group) != groups_.end();
    if (inode.owner != user_ || (owner != keepId && owner != inode.owner) ||
        (group != keepId && !inGroup)) {
      return HostFailure{EPERM};
    }
  }
  if (owner != keepId) inode.owner = owner;
  if (group != keepId) inode.group = group;
  inode.changed();
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::setMode(HostHandle file, std::uint32_t mode) {
  if (const Fault* fault = enter(FsOp::setMode)) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (user_ != 0 && h->inode->owner != user_) return HostFailure{EPERM};
  h->inode->mode = mode & 07777;
  h->inode->changed();
  h->inode->writable = (mode & 0222) != 0;
  mutated();
  return {};
}

bool MemoryFileSystem::mayWrite(const Inode& inode) const {
  if (user_ == 0) return true;
  if (inode.owner == user_) return (inode.mode & 0200) != 0;
  if (std::find(groups_.begin(), groups_.end(), inode.group) != groups_.end()) {
    return (inode.mode & 020) != 0;
  }
  return (inode.mode & 02) != 0;
}

HostResult<std::vector<std::string>> MemoryFileSystem::extendedAttributeNames(HostHandle file) {
  if (const Fault* fault = enter(FsOp::extendedAttributeNames)) {
    return HostFailure{fault->errnoValue};
  }
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  std::vector<std::string> names;
  for (const auto& [name, value] : h->inode->attributes) names.push_back(name);
  return names;
}

HostResult<std::string> MemoryFileSystem::extendedAttribute(HostHandle file,
                                                            const std::string& name) {
  if (const Fault* fault = enter(FsOp::extendedAttribute)) return HostFailure{fault->errnoValue};
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  const auto it = h->inode->attributes.find(name);
  if (it == h->inode->attributes.end()) return HostFailure{ENODATA};
  return it->second;
}

HostResult<void> MemoryFileSystem::setExtendedAttribute(HostHandle file, const std::string& name,
                                                        const std::string& value) {
  if (const Fault* fault = enter(FsOp::setExtendedAttribute)) {
    return HostFailure{fault->errnoValue};
  }
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (std::any_of(refused_.begin(), refused_.end(),
                  [&](const std::string& prefix) { return name.starts_with(prefix); })) {
    return HostFailure{EOPNOTSUPP};
  }
  Inode& inode = *h->inode;
  if (user_ != 0) {
    if (name.starts_with("security.") || name.starts_with("trusted.")) return HostFailure{EPERM};
    if (name == accessListAttribute && inode.owner != user_) return HostFailure{EPERM};
    if (name.starts_with("user.") && !mayWrite(inode)) return HostFailure{EACCES};
  }
  if (const int error = inode.putAttribute(name, value); error != 0) return HostFailure{error};
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::removeExtendedAttribute(HostHandle file,
                                                           const std::string& name) {
  if (const Fault* fault = enter(FsOp::removeExtendedAttribute)) {
    return HostFailure{fault->errnoValue};
  }
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  return removeAttributeOf(*h->inode, name);
}

// Counts and fails as the removal through a handle: the same step of the
// program, made without an open.
HostResult<void> MemoryFileSystem::removeExtendedAttributeAt(const std::string& path,
                                                             const std::string& name) {
  if (const Fault* fault = enter(FsOp::removeExtendedAttribute)) {
    return HostFailure{fault->errnoValue};
  }
  const Found found = find(path, false);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind == HostKind::link && name.starts_with("user.")) return HostFailure{EPERM};
  return removeAttributeOf(*found.inode, name);
}

HostResult<void> MemoryFileSystem::removeAttributeOf(Inode& inode, const std::string& name) {
  if (user_ != 0 && name.starts_with("user.") && !mayWrite(inode)) return HostFailure{EACCES};
  if (inode.attributes.erase(name) == 0) return HostFailure{ENODATA};
  inode.changed();
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::list(const std::string& directory, const EntryVisitor& visit) {
  if (const Fault* fault = enter(FsOp::list)) return HostFailure{fault->errnoValue};
  const Found found = find(directory);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind != HostKind::directory) return HostFailure{ENOTDIR};
  for (const auto& [name, inode] : found.inode->entries) {
    HostKind kind = inode->kind;
    if (kind == HostKind::link) {
      // A link is listed as what it leads to; one that leads nowhere is
      // neither a file nor a directory.
      const Found through = find(found.path + "/" + name);
      kind = through.inode ? through.inode->kind : HostKind::other;
    }
    // Runs in the middle of the walk over the entries, so the visitor must not add or remove
    // entries in this directory.
    visit(name, kind);
  }
  return {};
}

HostResult<std::string> MemoryFileSystem::realPath(const std::string& path) {
  if (const Fault* fault = enter(FsOp::realPath)) return HostFailure{fault->errnoValue};
  const Found found = find(path);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  // find builds this from the directories it really went through, so links and ".." are gone:
  // /a/l/x with l leading to /b gives /b/x.
  return found.path;
}

HostResult<HostHandle> MemoryFileSystem::lockDirectory(const std::string& path, bool) {
  if (const Fault* fault = enter(FsOp::lockDirectory)) return HostFailure{fault->errnoValue};
  const Found found = find(path);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind != HostKind::directory) return HostFailure{ENOTDIR};
  // Never waits, whatever the caller asked for. A second lock fails even when the same program
  // holds the first.
  if (found.inode->lockedByOther || directoryLocked(path)) return HostFailure{EWOULDBLOCK};
  const int handle = nextHandle_++;
  // The lock is this handle, marked by the last value, and it lasts until close erases it.
  handles_[handle] = {found.inode, HostAccess::read, true};
  handles_[handle].program = programRunning_;
  return HostHandle(handle);
}

bool MemoryFileSystem::directoryLocked(const std::string& path) const {
  const Found found = find(path);
  if (!found.inode) return false;
  for (const auto& [id, handle] : handles_) {
    // Compares inodes, not paths, so a lock taken under another spelling or through a link is
    // found too.
    if (handle.locks && handle.inode == found.inode) return true;
  }
  return false;
}

HostResult<void> MemoryFileSystem::holdOffWriters(HostHandle file, const WriterWait& wait) {
  if (const Fault* fault = enter(FsOp::holdOffWriters)) return HostFailure{fault->errnoValue};
  Handle* held = handleFor(file);
  if (!held) return HostFailure{EBADF};
  if (canWrite(held->access)) return HostFailure{EAGAIN};
  if (user_ != 0 && held->inode->owner != user_) return HostFailure{EACCES};
  const std::shared_ptr<Inode> inode = held->inode;
  const auto writerOpen = [&] {
    return std::any_of(handles_.begin(), handles_.end(), [&](const auto& entry) {
      return entry.second.inode == inode && canWrite(entry.second.access);
    });
  };
  if (writerOpen() && waitForWriters_ && wait.patience.count() > 0) waitForWriters_();
  if (writerOpen()) return HostFailure{EAGAIN};
  held = handleFor(file);
  if (!held) return HostFailure{EBADF};
  held->holdsOffWriters = true;
  held->writerCame = false;
  return {};
}

HostResult<bool> MemoryFileSystem::writerWaiting(HostHandle file) {
  if (const Fault* fault = enter(FsOp::writerWaiting)) return HostFailure{fault->errnoValue};
  const Handle* held = handleFor(file);
  if (!held) return HostFailure{EBADF};
  // As the host's lease state reads: none held is what a broken one becomes.
  return !held->holdsOffWriters || held->writerCame;
}

HostResult<void> MemoryFileSystem::letWritersIn(HostHandle file) {
  if (const Fault* fault = enter(FsOp::letWritersIn)) return HostFailure{fault->errnoValue};
  Handle* held = handleFor(file);
  if (!held) return HostFailure{EBADF};
  // With the hold gone, writerWaiting answers true for this handle until holdOffWriters succeeds
  // again.
  held->holdsOffWriters = false;
  held->writerCame = false;
  return {};
}

HostResult<void> MemoryFileSystem::becomeUser(HostId user, HostId group) {
  if (const Fault* fault = enter(FsOp::becomeUser)) return HostFailure{fault->errnoValue};
  // Only user 0 may switch, so after becoming another user there is no way back through this call.
  if (user_ != 0) return HostFailure{EPERM};
  user_ = user;
  // Replaces the earlier groups, so setOwner no longer accepts them.
  groups_ = {group};
  return {};
}

}  // namespace tagsmith
