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
      found.error = ENOENT;
      return found;
    }
    if (it->second->kind != HostKind::directory) {
      found.error = ENOTDIR;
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

MemoryFileSystem::Handle* MemoryFileSystem::handleFor(int handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

HostResult MemoryFileSystem::open(const std::string& path, HostAccess access, bool create) {
  if (const Fault* fault = enter(FsOp::open)) return {0, fault->error};
  Found found = find(path);
  if (found.error != 0) return {0, found.error};
  bool created = false;
  if (!found.inode) {
    if (!create) return {0, ENOENT};
    if (!found.parent->writable) return {0, EACCES};
    found.inode = newInode(HostKind::regular);
    found.parent->addEntry(found.name, found.inode);
    created = true;
  } else if (found.inode->kind == HostKind::directory && canWrite(access)) {
    return {0, EISDIR};
  } else if (canWrite(access) && !found.inode->writable) {
    return {0, EACCES};
  }
  const int handle = nextHandle_++;
  handles_[handle] = {found.inode, access};
  if (created) mutated();
  return {handle, 0};
}

HostResult MemoryFileSystem::readAt(int handle, std::int64_t offset, char* buffer,
                                    std::size_t size) {
  if (const Fault* fault = enter(FsOp::readAt)) return {0, fault->error};
  Handle* h = handleFor(handle);
  if (!h || !canRead(h->access)) return {0, EBADF};
  if (h->inode->kind == HostKind::directory) return {0, EISDIR};
  const std::string& data = h->inode->data;
  const auto at = static_cast<std::size_t>(offset);
  if (at >= data.size()) return {0, 0};
  const std::size_t count = std::min({size, data.size() - at, readLimit_.value_or(size)});
  data.copy(buffer, count, at);
  return {static_cast<std::int64_t>(count), 0};
}

HostResult MemoryFileSystem::writeAt(int handle, std::int64_t offset, const char* data,
                                     std::size_t size) {
  const Fault* fault = enter(FsOp::writeAt);
  if (fault && !fault->written) return {0, fault->error};
  Handle* h = handleFor(handle);
  if (!h || !canWrite(h->access)) return {0, EBADF};
  const std::size_t count = fault ? std::min(*fault->written, size) : size;
  if (count == 0) return {0, 0};
  h->inode->write(offset, std::string_view(data, count));
  mutated();
  return {static_cast<std::int64_t>(count), 0};
}

HostResult MemoryFileSystem::size(int handle) {
  if (const Fault* fault = enter(FsOp::size)) return {0, fault->error};
  Handle* h = handleFor(handle);
  if (!h) return {0, EBADF};
  return {static_cast<std::int64_t>(h->inode->data.size()), 0};
}

HostResult MemoryFileSystem::truncate(int handle, std::int64_t length) {
  if (const Fault* fault = enter(FsOp::truncate)) return {0, fault->error};
  Handle* h = handleFor(handle);
  if (!h) return {0, EBADF};
  if (!canWrite(h->access)) return {0, EINVAL};
  h->inode->truncate(length);
  mutated();
  return {};
}

HostResult MemoryFileSystem::sync(int handle) {
  const Fault* fault = enter(FsOp::sync);
  Handle* h = handleFor(handle);
  if (fault) {
    if (h) h->inode->failSync();
    return {0, fault->error};
  }
  if (!h) return {0, EBADF};
  h->inode->sync();
  mutated();
  return {};
}

HostResult MemoryFileSystem::close(int handle) {
  if (const Fault* fault = enter(FsOp::close)) {
    // As on POSIX, the handle is gone even when close reports a failure.
    handles_.erase(handle);
    return {0, fault->error};
  }
  return {0, handles_.erase(handle) == 1 ? 0 : EBADF};
}

bool MemoryFileSystem::lockedByOther(int handle, HostAccess) {
  Handle* h = handleFor(handle);
  return h && h->inode->lockedByOther;
}

HostResult MemoryFileSystem::remove(const std::string& path) {
  if (const Fault* fault = enter(FsOp::remove)) return {0, fault->error};
  const Found found = find(path);
  if (found.error != 0) return {0, found.error};
  if (!found.inode) return {0, ENOENT};
  if (found.inode->kind == HostKind::directory) return {0, EISDIR};
  if (!found.parent->writable) return {0, EACCES};
  found.parent->removeEntry(found.name);
  mutated();
  return {};
}

HostResult MemoryFileSystem::renameNoReplace(const std::string& from, const std::string& to) {
  if (const Fault* fault = enter(FsOp::rename)) return {0, fault->error};
  const Found source = find(from);
  if (source.error != 0) return {0, source.error};
  if (!source.inode) return {0, ENOENT};
  const Found target = find(to);
  if (target.error != 0) return {0, target.error};
  if (!source.parent || !target.parent) return {0, EBUSY};
  if (target.inode) return {0, EEXIST};
  if (to.rfind(from + "/", 0) == 0) return {0, EINVAL};
  if (!source.parent->writable || !target.parent->writable) return {0, EACCES};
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

HostResult MemoryFileSystem::syncDirectory(const std::string& path) {
  if (const Fault* fault = enter(FsOp::syncDirectory)) return {0, fault->error};
  const Found found = find(path);
  if (found.error != 0) return {0, found.error};
  if (!found.inode) return {0, ENOENT};
  if (found.inode->kind != HostKind::directory) return {0, ENOTDIR};
  found.inode->syncEntries();
  mutated();
  return {};
}

HostStatus MemoryFileSystem::status(const std::string& path) {
  HostStatus result;
  if (const Fault* fault = enter(FsOp::status)) {
    result.error = fault->error;
    return result;
  }
  const Found found = find(path);
  if (found.error != 0 || !found.inode) {
    result.error = found.error != 0 ? found.error : ENOENT;
    return result;
  }
  result.kind = found.inode->kind;
  result.writable = found.inode->writable;
  result.size = static_cast<std::int64_t>(found.inode->data.size());
  return result;
}

std::vector<HostEntry> MemoryFileSystem::list(const std::string& directory, int& error) {
  error = 0;
  if (const Fault* fault = enter(FsOp::list)) {
    error = fault->error;
    return {};
  }
  const Found found = find(directory);
  error = found.error != 0 ? found.error : !found.inode ? ENOENT : 0;
  if (error == 0 && found.inode->kind != HostKind::directory) error = ENOTDIR;
  if (error != 0) return {};
  std::vector<HostEntry> entries;
  for (const auto& [name, inode] : found.inode->entries) entries.push_back({name, inode->kind});
  return entries;
}

}  // namespace tagsmith
