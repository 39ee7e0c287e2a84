#include "testing/memory_fs.h"

#include <algorithm>
#include <cerrno>

namespace tagsmith {
namespace {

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
  return inode;
}

MemoryFileSystem::Found MemoryFileSystem::find(const std::string& path) const {
  const auto parts = components(path);
  Found found;
  if (parts.empty()) {
    found.inode = root_;
    return found;
  }
  std::shared_ptr<Inode> directory = root_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto it = directory->entries.find(parts[i]);
    if (it == directory->entries.end()) {
      found.errnoValue = ENOENT;
      return found;
    }
    if (it->second->kind != HostKind::directory) {
      found.errnoValue = ENOTDIR;
      return found;
    }
    directory = it->second;
  }
  found.parent = directory;
  found.name = parts.back();
  const auto it = directory->entries.find(found.name);
  if (it != directory->entries.end()) found.inode = it->second;
  return found;
}

const MemoryFileSystem::Fault* MemoryFileSystem::enter(FsOp op) {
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
  Found found = find(path);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  bool created = false;
  if (!found.inode) {
    if (!create) return HostFailure{ENOENT};
    if (!found.parent->writable) return HostFailure{EACCES};
    found.inode = newInode(HostKind::regular);
    found.parent->addEntry(found.name, found.inode);
    created = true;
  } else if (found.inode->kind == HostKind::directory && canWrite(access)) {
    return HostFailure{EISDIR};
  } else if (canWrite(access) && !found.inode->writable) {
    return HostFailure{EACCES};
  }
  const int handle = nextHandle_++;
  handles_[handle] = {found.inode, access};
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
  const std::size_t count = fault ? std::min(*fault->written, size) : size;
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
  if (!canWrite(h->access)) return HostFailure{EINVAL};
  h->inode->truncate(length);
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::sync(HostHandle file) {
  const Fault* fault = enter(FsOp::sync);
  Handle* h = handleFor(file);
  if (fault) {
    if (h) h->inode->failSync();
    return HostFailure{fault->errnoValue};
  }
  if (!h) return HostFailure{EBADF};
  h->inode->sync();
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::close(HostHandle file) {
  if (const Fault* fault = enter(FsOp::close)) {
    // As on POSIX, the handle is gone even when close reports a failure.
    handles_.erase(file.id());
    return HostFailure{fault->errnoValue};
  }
  if (handles_.erase(file.id()) != 1) return HostFailure{EBADF};
  return {};
}

bool MemoryFileSystem::lockedByOther(HostHandle file, HostAccess) {
  Handle* h = handleFor(file);
  return h && h->inode->lockedByOther;
}

HostResult<void> MemoryFileSystem::remove(const std::string& path) {
  if (const Fault* fault = enter(FsOp::remove)) return HostFailure{fault->errnoValue};
  const Found found = find(path);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind == HostKind::directory) return HostFailure{EISDIR};
  if (!found.parent->writable) return HostFailure{EACCES};
  found.parent->removeEntry(found.name);
  mutated();
  return {};
}

HostResult<void> MemoryFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  if (const Fault* fault = enter(FsOp::rename)) return HostFailure{fault->errnoValue};
  const Found source = find(from);
  if (source.errnoValue != 0) return HostFailure{source.errnoValue};
  if (!source.inode) return HostFailure{ENOENT};
  const Found target = find(to);
  if (target.errnoValue != 0) return HostFailure{target.errnoValue};
  if (!source.parent || !target.parent) return HostFailure{EBUSY};
  if (target.inode) return HostFailure{EEXIST};
  if (to.rfind(from + "/", 0) == 0) return HostFailure{EINVAL};
  if (!source.parent->writable || !target.parent->writable) return HostFailure{EACCES};
  if (source.parent == target.parent) {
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

HostResult<HostStatus> MemoryFileSystem::status(const std::string& path) {
  if (const Fault* fault = enter(FsOp::status)) return HostFailure{fault->errnoValue};
  const Found found = find(path);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  HostStatus result;
  result.kind = found.inode->kind;
  result.writable = found.inode->writable;
  result.size = static_cast<std::int64_t>(found.inode->data.size());
  return result;
}

HostResult<void> MemoryFileSystem::list(const std::string& directory, const EntryVisitor& visit) {
  if (const Fault* fault = enter(FsOp::list)) return HostFailure{fault->errnoValue};
  const Found found = find(directory);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  if (found.inode->kind != HostKind::directory) return HostFailure{ENOTDIR};
  for (const auto& [name, inode] : found.inode->entries) visit(name, inode->kind);
  return {};
}

HostResult<std::string> MemoryFileSystem::realPath(const std::string& path) {
  if (const Fault* fault = enter(FsOp::realPath)) return HostFailure{fault->errnoValue};
  std::vector<std::string> plain;
  for (const std::string& part : components(path)) {
    if (part != "..") {
      plain.push_back(part);
    } else if (!plain.empty()) {
      plain.pop_back();
    }
  }
  std::string joined;
  for (const std::string& part : plain) {
    joined += '/';
    joined += part;
  }
  if (joined.empty()) joined.push_back('/');
  const Found found = find(joined);
  if (found.errnoValue != 0) return HostFailure{found.errnoValue};
  if (!found.inode) return HostFailure{ENOENT};
  return joined;
}

}  // namespace tagsmith
