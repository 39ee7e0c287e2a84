// HostFileSystemWrapper: a host file system that hands every call to
// another one.  A test layer derives from it and overrides only the calls
// it watches or changes; a call added to the interface is forwarded here
// once, not in every layer.
#pragma once

#include "runtime/fs/host_fs.h"

namespace tagsmith {

class HostFileSystemWrapper : public HostFileSystem {
 public:
  // Holds a reference, not a copy, so the target must outlive this object, and a change made
  // straight to the target shows through here as well.
  explicit HostFileSystemWrapper(HostFileSystem& target) : target_(target) {}

  HostResult<HostHandle> open(const std::string& path, HostAccess access, bool create) override {
    return target_.open(path, access, create);
  }
  HostResult<std::size_t> readAt(HostHandle file, std::int64_t offset, char* buffer,
                                 std::size_t size) override {
    return target_.readAt(file, offset, buffer, size);
  }
  HostResult<std::size_t> writeAt(HostHandle file, std::int64_t offset, const char* data,
                                  std::size_t size) override {
    return target_.writeAt(file, offset, data, size);
  }
  HostResult<std::int64_t> size(HostHandle file) override { return target_.size(file); }
  HostResult<void> truncate(HostHandle file, std::int64_t length) override {
    return target_.truncate(file, length);
  }
  HostResult<void> sync(HostHandle file) override { return target_.sync(file); }
  HostResult<void> close(HostHandle file) override { return target_.close(file); }
  bool lockedByOther(HostHandle file, HostAccess access) override {
    return target_.lockedByOther(file, access);
  }
  HostResult<void> remove(const std::string& path) override { return target_.remove(path); }
  HostResult<void> renameNoReplace(const std::string& from, const std::string& to) override {
    return target_.renameNoReplace(from, to);
  }
  HostResult<void> syncDirectory(const std::string& path) override {
    return target_.syncDirectory(path);
  }
  HostResult<void> syncOpenDirectory(HostHandle directory) override {
    return target_.syncOpenDirectory(directory);
  }
  HostResult<HostStatus> status(const std::string& path) override { return target_.status(path); }
  HostResult<HostStatus> openStatus(HostHandle file) override { return target_.openStatus(file); }
  HostResult<void> list(const std::string& directory, const EntryVisitor& visit) override {
    return target_.list(directory, visit);
  }
  HostResult<HostStatus> linkStatus(const std::string& path) override {
    return target_.linkStatus(path);
  }
  HostResult<std::string> linkTarget(const std::string& path) override {
    return target_.linkTarget(path);
  }
  HostResult<void> setOwner(HostHandle file, HostId owner, HostId group) override {
    return target_.setOwner(file, owner, group);
  }
  HostResult<void> setMode(HostHandle file, std::uint32_t mode) override {
    return target_.setMode(file, mode);
  }
  HostResult<std::vector<std::string>> extendedAttributeNames(HostHandle file) override {
    return target_.extendedAttributeNames(file);
  }
  HostResult<std::string> extendedAttribute(HostHandle file, const std::string& name) override {
    return target_.extendedAttribute(file, name);
  }
  HostResult<void> setExtendedAttribute(HostHandle file, const std::string& name,
                                        const std::string& value) override {
    return target_.setExtendedAttribute(file, name, value);
  }
  HostResult<void> removeExtendedAttribute(HostHandle file, const std::string& name) override {
    return target_.removeExtendedAttribute(file, name);
  }
  HostResult<void> removeExtendedAttributeAt(const std::string& path,
                                             const std::string& name) override {
    return target_.removeExtendedAttributeAt(path, name);
  }
  HostResult<std::string> realPath(const std::string& path) override {
    return target_.realPath(path);
  }
  HostResult<HostHandle> lockDirectory(const std::string& path, bool wait) override {
    return target_.lockDirectory(path, wait);
  }
  HostResult<void> holdOffWriters(HostHandle file, const WriterWait& wait) override {
    return target_.holdOffWriters(file, wait);
  }
  HostResult<bool> writerWaiting(HostHandle file) override { return target_.writerWaiting(file); }
  HostResult<void> letWritersIn(HostHandle file) override { return target_.letWritersIn(file); }
  HostId effectiveUser() override { return target_.effectiveUser(); }
  HostResult<void> becomeUser(HostId user, HostId group) override {
    return target_.becomeUser(user, group);
  }

 private:
  // Private, so an override in a layer reaches the target by calling the base method by its full
  // name, as in HostFileSystemWrapper::open.
  HostFileSystem& target_;
};

}  // namespace tagsmith
