#include "runtime/fs/dry_run_fs.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "runtime/fs/access_list.h"

namespace tagsmith {
namespace {

bool canRead(HostAccess access) {
  return access != HostAccess::write;
}
bool canWrite(HostAccess access) {
  return access != HostAccess::read;
}

// The callers build paths by joining names with one slash; a drive's root
// given with a slash of its own at the end must still name the same files.
std::string normalized(const std::string& path) {
  // Runs of slashes become one and a final slash is dropped: "/bbs//files/" gives "/bbs/files",
  // while "/" stays. The result is the key of present_, original_ and boardFiles_, so a lookup
  // with an unreduced path would miss the run's changes.
  std::string result;
  for (const char c : path) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result += c;
  }
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// "/bbs/ul.log" gives "/bbs", "/ul.log" gives "/" and a bare "ul.log" gives ".".
std::string parentOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The board's bytes of a regular file, read whole; 0 or the errno.
int readWhole(HostFileSystem& board, const std::string& path, std::string& bytes) {
  const HostResult<HostHandle> opened = board.open(path, HostAccess::read, false);
  if (!opened.ok()) return opened.errnoValue;
  char block[65536];
  // Each read starts at the number of bytes gathered so far, so a short read merely leads to
  // another. Only a read of zero bytes ends the loop.
  for (;;) {
    const HostResult<std::size_t> read =
        board.readAt(opened.value, static_cast<std::int64_t>(bytes.size()), block, sizeof block);
    if (!read.ok()) {
      (void)board.close(opened.value);
      return read.errnoValue;
    }
    if (read.value == 0) break;
    bytes.append(block, read.value);
  }
  return board.close(opened.value).errnoValue;
}

}  // namespace

DryRunFileSystem::Touched DryRunFileSystem::touch(const std::string& path) {
  if (const auto it = present_.find(path); it != present_.end()) {
    return {it->second, it->second ? 0 : ENOENT};
  }
  const HostResult<HostStatus> status = board_.status(path);
  if (!status.ok()) {
    if (status.errnoValue != ENOENT) return {nullptr, status.errnoValue};
    present_[path] = nullptr;
    original_[path] = std::nullopt;
    return {nullptr, ENOENT};
  }
  if (status.value.kind == HostKind::directory) return {nullptr, EISDIR};
  if (status.value.kind != HostKind::regular) return {nullptr, EACCES};
  auto file = std::make_shared<File>();
  file->writable = status.value.writable;
  file->inode = status.value.inode;
  file->links = status.value.links;
  file->changeTime = status.value.changeTime;
  file->mode = status.value.mode;
  file->owner = status.value.owner;
  file->group = status.value.group;
  file->boardPath = path;
  lastChange_ = std::max(lastChange_, file->changeTime);
  if (const int error = readWhole(board_, path, file->bytes); error != 0) return {nullptr, error};
  present_[path] = file;
  original_[path] = file->bytes;
  boardFiles_[path] = file;
  return {file, 0};
}

// Asks the board alone, because no operation here creates or removes a directory. A parent that
// exists but is a file gives ENOTDIR.
int DryRunFileSystem::directoryError(const std::string& path) {
  const HostResult<HostStatus> directory = board_.status(parentOf(path));
  if (!directory.ok()) return directory.errnoValue;
  return directory.value.kind == HostKind::directory ? 0 : ENOTDIR;
}

std::shared_ptr<DryRunFileSystem::File> DryRunFileSystem::newFile() {
  auto file = std::make_shared<File>();
  file->inode = (std::uint64_t{1} << 63) | ++filesMade_;
  file->attributesRead = true;
  changed(*file);
  return file;
}

void DryRunFileSystem::changed(File& file) {
  file.changeTime = ++lastChange_;
}

// The pointer leads into a map node, so opening further files leaves it valid, but closing this
// handle does not. Numbers are not used again, so a handle kept after close gives null.
DryRunFileSystem::Handle* DryRunFileSystem::handleFor(HostHandle file) {
  const auto it = handles_.find(file.id());
  return it == handles_.end() ? nullptr : &it->second;
}

HostResult<HostHandle> DryRunFileSystem::open(const std::string& given, HostAccess access,
                                              bool create) {
  const std::string path = normalized(given);
  // The board's own link is never written through, as on the disk.
  if ((create || canWrite(access)) && !present_.contains(path)) {
    const HostResult<HostStatus> entry = board_.linkStatus(path);
    if (entry.ok() && entry.value.kind == HostKind::link) {
      return HostFailure{create ? EEXIST : ELOOP};
    }
  }
  Touched touched = touch(path);
  if (create && touched.error == 0) return HostFailure{EEXIST};
  if (touched.error == ENOENT && create) {
    if (const int error = directoryError(path); error != 0) return HostFailure{error};
    touched.file = newFile();
    // Whose the host would make it: the process's user, and the group of
    // a board run as root becomes, the directory's.  The umask is the
    // usual one.
    touched.file->owner = board_.effectiveUser();
    const HostResult<HostStatus> directory = board_.status(parentOf(path));
    if (directory.ok()) touched.file->group = directory.value.group;
    touched.file->mode = 0644;
    present_[path] = touched.file;
  } else if (touched.error != 0) {
    return HostFailure{touched.error};
  } else if (canWrite(access) && !touched.file->writable) {
    return HostFailure{EACCES};
  }
  Handle handle{touched.file, access, HostHandle()};
  if (const auto it = boardFiles_.find(path);
      it != boardFiles_.end() && it->second == touched.file) {
    const HostResult<HostHandle> board = board_.open(path, HostAccess::read, false);
    if (board.ok()) handle.board = board.value;
  }
  const int number = nextHandle_++;
  handles_.emplace(number, std::move(handle));
  return HostHandle(number);
}

HostResult<std::size_t> DryRunFileSystem::readAt(HostHandle file, std::int64_t offset, char* buffer,
                                                 std::size_t size) {
  Handle* h = handleFor(file);
  if (!h || !canRead(h->access) || offset < 0) return HostFailure{EBADF};
  const std::string& bytes = h->file->bytes;
  const auto at = static_cast<std::size_t>(offset);
  // An offset at or past the end is no error but reads zero bytes. Testing it first also keeps the
  // subtraction below from wrapping around.
  if (at >= bytes.size()) return std::size_t{0};
  const std::size_t count = std::min(size, bytes.size() - at);
  bytes.copy(buffer, count, at);
  return count;
}

HostResult<std::size_t> DryRunFileSystem::writeAt(HostHandle file, std::int64_t offset,
                                                  const char* data, std::size_t size) {
  Handle* h = handleFor(file);
  if (!h || !canWrite(h->access) || offset < 0) return HostFailure{EBADF};
  std::string& bytes = h->file->bytes;
  const auto at = static_cast<std::size_t>(offset);
  if (bytes.size() < at + size) bytes.resize(at + size, '\0');
  bytes.replace(at, size, data, size);
  changed(*h->file);
  return size;
}

HostResult<std::int64_t> DryRunFileSystem::size(HostHandle file) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  return static_cast<std::int64_t>(h->file->bytes.size());
}

HostResult<void> DryRunFileSystem::truncate(HostHandle file, std::int64_t length) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (!canWrite(h->access) || length < 0) return HostFailure{EINVAL};
  h->file->bytes.resize(static_cast<std::size_t>(length), '\0');
  changed(*h->file);
  return {};
}

// Nothing reaches the disk, so there is nothing to make durable.
HostResult<void> DryRunFileSystem::sync(HostHandle file) {
  if (!handleFor(file)) return HostFailure{EBADF};
  return {};
}

HostResult<void> DryRunFileSystem::close(HostHandle file) {
  const auto it = handles_.find(file.id());
  if (it == handles_.end()) return HostFailure{EBADF};
  // The board's handle is given back before the entry holding it is erased; for a handle from
  // lockDirectory this releases the lock.
  if (it->second.board.valid()) (void)board_.close(it->second.board);
  handles_.erase(it);
  return {};
}

HostResult<HostHandle> DryRunFileSystem::lockDirectory(const std::string& path, bool wait) {
  const HostResult<HostHandle> locked = board_.lockDirectory(path, wait);
  if (!locked.ok()) return locked;
  // Closed like any other handle, which lets go of the board's.
  const int number = nextHandle_++;
  // The empty File gives calls that follow h->file an object to work on: such a handle has size 0
  // and reads zero bytes.
  handles_.emplace(number, Handle{std::make_shared<File>(), HostAccess::read, locked.value});
  return HostHandle(number);
}

bool DryRunFileSystem::lockedByOther(HostHandle file, HostAccess access) {
  Handle* h = handleFor(file);
  return h && h->board.valid() && board_.lockedByOther(h->board, access);
}

HostResult<void> DryRunFileSystem::remove(const std::string& given) {
  const std::string path = normalized(given);
  // A link of the board's goes as the link alone: the file it leads to is
  // no file of this path, and neither it nor its bytes change.
  if (!present_.contains(path)) {
    const HostResult<HostStatus> entry = board_.linkStatus(path);
    if (entry.ok() && entry.value.kind == HostKind::link) {
      // The null entry hides the link from later calls. With no original noted, its removal is no
      // change, and a file created here later counts as new.
      present_[path] = nullptr;
      original_[path] = std::nullopt;
      return {};
    }
  }
  const Touched touched = touch(path);
  if (touched.error != 0) return HostFailure{touched.error};
  present_[path] = nullptr;
  return {};
}

HostResult<void> DryRunFileSystem::renameNoReplace(const std::string& givenFrom,
                                                   const std::string& givenTo) {
  const std::string from = normalized(givenFrom);
  const std::string to = normalized(givenTo);
  const Touched source = touch(from);
  if (source.error != 0) return HostFailure{source.error};
  const Touched target = touch(to);
  if (target.error == 0 || target.error == EISDIR) return HostFailure{EEXIST};
  if (target.error != ENOENT) return HostFailure{target.error};
  if (const int error = directoryError(to); error != 0) return HostFailure{error};
  present_[to] = source.file;
  present_[from] = nullptr;
  changed(*source.file);
  return {};
}

HostResult<void> DryRunFileSystem::syncDirectory(const std::string& path) {
  const HostResult<HostStatus> directory = board_.status(normalized(path));
  if (!directory.ok()) return HostFailure{directory.errnoValue};
  if (directory.value.kind != HostKind::directory) return HostFailure{ENOTDIR};
  return {};
}

HostResult<void> DryRunFileSystem::syncOpenDirectory(HostHandle directory) {
  if (!handleFor(directory)) return HostFailure{EBADF};
  return {};
}

HostResult<HostStatus> DryRunFileSystem::status(const std::string& given) {
  const std::string path = normalized(given);
  const auto it = present_.find(path);
  if (it == present_.end()) return board_.status(path);
  if (!it->second) return HostFailure{ENOENT};
  HostStatus status{HostKind::regular, it->second->writable,
                    static_cast<std::int64_t>(it->second->bytes.size())};
  status.inode = it->second->inode;
  status.links = it->second->links;
  status.changeTime = it->second->changeTime;
  status.mode = it->second->mode;
  status.owner = it->second->owner;
  status.group = it->second->group;
  return status;
}

HostResult<HostStatus> DryRunFileSystem::openStatus(HostHandle file) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  HostStatus status{HostKind::regular, h->file->writable,
                    static_cast<std::int64_t>(h->file->bytes.size())};
  status.inode = h->file->inode;
  status.links = h->file->links;
  status.changeTime = h->file->changeTime;
  return status;
}

// A path the run has touched holds a plain file or nothing; any other is
// the board's.
HostResult<HostStatus> DryRunFileSystem::linkStatus(const std::string& given) {
  const std::string path = normalized(given);
  if (present_.contains(path)) return status(path);
  return board_.linkStatus(path);
}

HostResult<std::string> DryRunFileSystem::linkTarget(const std::string& given) {
  const std::string path = normalized(given);
  const auto it = present_.find(path);
  if (it == present_.end()) return board_.linkTarget(path);
  return HostFailure{it->second ? EINVAL : ENOENT};
}

bool DryRunFileSystem::ownsOrIsRoot(const File& file) {
  const HostId user = board_.effectiveUser();
  return user == 0 || user == file.owner;
}

HostResult<void> DryRunFileSystem::setOwner(HostHandle file, HostId owner, HostId group) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  File& changing = *h->file;
  if (!ownsOrIsRoot(changing)) return HostFailure{EPERM};
  if (board_.effectiveUser() != 0 && owner != keepId && owner != changing.owner) {
    return HostFailure{EPERM};
  }
  if (owner != keepId) changing.owner = owner;
  if (group != keepId) changing.group = group;
  changed(changing);
  return {};
}

HostResult<void> DryRunFileSystem::setMode(HostHandle file, std::uint32_t mode) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (!ownsOrIsRoot(*h->file)) return HostFailure{EPERM};
  h->file->mode = mode & 07777;
  changed(*h->file);
  return {};
}

int DryRunFileSystem::readAttributes(File& file) {
  if (file.attributesRead) return 0;
  const HostResult<HostHandle> opened = board_.open(file.boardPath, HostAccess::read, false);
  if (!opened.ok()) return opened.errnoValue;
  std::map<std::string, std::string> read;
  const HostResult<std::vector<std::string>> names = board_.extendedAttributeNames(opened.value);
  int error = names.ok() || names.errnoValue == EOPNOTSUPP ? 0 : names.errnoValue;
  for (const std::string& name : names.value) {
    const HostResult<std::string> value = board_.extendedAttribute(opened.value, name);
    if (value.ok()) {
      read[name] = value.value;
    } else if (value.errnoValue != ENODATA) {
      error = value.errnoValue;
      break;
    }
  }
  (void)board_.close(opened.value);
  if (error != 0) return error;
  file.attributes = std::move(read);
  file.attributesRead = true;
  return 0;
}

HostResult<std::vector<std::string>> DryRunFileSystem::extendedAttributeNames(HostHandle file) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (const int error = readAttributes(*h->file); error != 0) return HostFailure{error};
  std::vector<std::string> names;
  for (const auto& [name, value] : h->file->attributes) names.push_back(name);
  return names;
}

HostResult<std::string> DryRunFileSystem::extendedAttribute(HostHandle file,
                                                            const std::string& name) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (const int error = readAttributes(*h->file); error != 0) return HostFailure{error};
  const auto it = h->file->attributes.find(name);
  if (it == h->file->attributes.end()) return HostFailure{ENODATA};
  return it->second;
}

HostResult<void> DryRunFileSystem::setExtendedAttribute(HostHandle file, const std::string& name,
                                                        const std::string& value) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (const int error = readAttributes(*h->file); error != 0) return HostFailure{error};
  if (name == accessListAttribute) {
    if (!ownsOrIsRoot(*h->file)) return HostFailure{EPERM};
    const std::optional<AccessList> list = AccessList::parse(value);
    if (!list) return HostFailure{EINVAL};
    h->file->mode = (h->file->mode & ~0777U) | list->permissionBits();
  }
  h->file->attributes[name] = value;
  changed(*h->file);
  return {};
}

HostResult<void> DryRunFileSystem::removeExtendedAttribute(HostHandle file,
                                                           const std::string& name) {
  Handle* h = handleFor(file);
  if (!h) return HostFailure{EBADF};
  if (const int error = readAttributes(*h->file); error != 0) return HostFailure{error};
  if (h->file->attributes.erase(name) == 0) return HostFailure{ENODATA};
  changed(*h->file);
  return {};
}

// Made as the board's host would: a link is not followed, and the file is
// changed in the run's own view of it, through a handle of the view's.
HostResult<void> DryRunFileSystem::removeExtendedAttributeAt(const std::string& path,
                                                             const std::string& name) {
  const HostResult<HostStatus> entry = linkStatus(path);
  if (!entry.ok()) return HostFailure{entry.errnoValue};
  if (entry.value.kind == HostKind::link && name.starts_with("user.")) return HostFailure{EPERM};
  const HostResult<HostHandle> opened = open(path, HostAccess::read, false);
  if (!opened.ok()) return HostFailure{opened.errnoValue};
  const HostResult<void> taken = removeExtendedAttribute(opened.value, name);
  (void)close(opened.value);
  return taken;
}

HostResult<void> DryRunFileSystem::list(const std::string& given, const EntryVisitor& visit) {
  const std::string directory = normalized(given);
  // A path the run touched answers for itself: the board's entry of that
  // name is passed over, and the run's file, if any, handed over after.
  std::vector<std::pair<std::string, bool>> touched;
  // Names are copied before the first visit, so a visitor that opens or removes files does not
  // disturb the loops below. Only direct children of the directory match.
  for (const auto& [path, file] : present_) {
    if (parentOf(path) == directory) touched.emplace_back(nameOf(path), file != nullptr);
  }
  const HostResult<void> listed = board_.list(directory, [&](std::string_view name, HostKind kind) {
    if (std::none_of(touched.begin(), touched.end(),
                     [&](const auto& entry) { return entry.first == name; })) {
      visit(name, kind);
    }
  });
  if (!listed.ok()) return listed;
  for (const auto& [name, present] : touched) {
    if (present) visit(name, HostKind::regular);
  }
  return {};
}

std::vector<FileChange> DryRunFileSystem::changes() const {
  std::vector<FileChange> changes;
  for (const auto& [path, before] : original_) {
    // The lookup cannot fail: whatever enters original_ enters present_ as well, and entries there
    // are set to null, not erased.
    const std::shared_ptr<File>& file = present_.at(path);
    std::optional<std::string> after;
    if (file) after = file->bytes;
    // Two empty optionals are equal, so a file created and removed again drops out, while an empty
    // file still differs from no file.
    if (before != after) changes.push_back({path, before, after});
  }
  return changes;
}

}  // namespace tagsmith
