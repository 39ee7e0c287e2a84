#include "runtime/channels/attribute_keeping.h"

#include <algorithm>

#include "runtime/base/host_errno.h"

namespace tagsmith {
namespace {

bool isKept(const std::string& name) {
  return name == accessListAttribute || name.starts_with("user.") || name.starts_with("security.");
}

}  // namespace

KeptAttributes KeptAttributes::of(HostFileSystem& fs, HostHandle model) {
  KeptAttributes kept;
  kept.read(fs, model);
  return kept;
}

KeptAttributes KeptAttributes::of(HostFileSystem& fs, const std::string& path) {
  KeptAttributes kept;
  const HostResult<HostHandle> opened = fs.open(path, HostAccess::read, false);
  if (!opened.ok()) {
    kept.unread_ = opened.errnoValue;
    return kept;
  }
  kept.read(fs, opened.value);
  (void)fs.close(opened.value);
  return kept;
}

void KeptAttributes::read(HostFileSystem& fs, HostHandle model) {
  const HostResult<std::vector<std::string>> names = fs.extendedAttributeNames(model);
  if (!names.ok()) {
    // A file system without attributes has none to keep.
    if (!Errno(names.errnoValue).unsupported()) {
      unread_ = names.errnoValue;
    }
    return;
  }
  std::optional<std::string> accessListValue;
  for (const std::string& name : names.value) {
    if (!isKept(name)) continue;
    const HostResult<std::string> value = fs.extendedAttribute(model, name);
    // Gone since it was listed: nothing to keep.
    if (!value.ok() && Errno(value.errnoValue).noSuchAttribute()) continue;
    if (!value.ok()) {
      if (unread_ == 0) unread_ = value.errnoValue;
    } else if (name == accessListAttribute) {
      accessListValue = value.value;
      accessList_ = AccessList::parse(value.value);
    } else {
      attributes_.emplace_back(name, value.value);
    }
  }
  if (accessListValue) attributes_.emplace_back(std::string(accessListAttribute), *accessListValue);
}

std::uint32_t KeptAttributes::modeFor(std::uint32_t modelMode) const {
  if (!accessList_) return modelMode;
  return (modelMode & ~070U) | (accessList_->groupRights() << 3);
}

std::string KeptAttributes::describe(const std::string& name) const {
  if (name != accessListAttribute) return name;
  return accessList_ ? "the access list " + accessList_->text() : "the access list";
}

std::string KeptAttributes::giveTo(HostFileSystem& fs, HostHandle file) const {
  std::vector<Lost> lost;
  for (const auto& [name, value] : attributes_) {
    const HostResult<void> given = fs.setExtendedAttribute(file, name, value);
    if (given.ok()) continue;
    // The new file may have it already (a security label the host gives
    // every file of the directory): that is kept too.
    const HostResult<std::string> has = fs.extendedAttribute(file, name);
    if (has.ok() && has.value == value) continue;
    lost.push_back({describe(name), given.errnoValue});
  }
  std::string line;
  if (unread_ != 0) {
    line = std::string("its extended attributes could not all be read to keep: ") +
           Errno(unread_).words();
  }
  if (lost.empty()) return line;
  // One line, the failures with the same cause told together: a file
  // system without attributes refuses every one of them alike.
  if (!line.empty()) line += "; ";
  line += "the new file could not keep ";
  std::vector<int> causes;
  for (const Lost& one : lost) {
    if (std::find(causes.begin(), causes.end(), one.errnoValue) == causes.end()) {
      causes.push_back(one.errnoValue);
    }
  }
  for (std::size_t i = 0; i < causes.size(); ++i) {
    if (i > 0) line += "; nor ";
    bool first = true;
    for (const Lost& one : lost) {
      if (one.errnoValue != causes[i]) continue;
      if (!first) line += ", ";
      line += one.what;
      first = false;
    }
    line += ": " + Errno(causes[i]).words();
  }
  return line;
}

}  // namespace tagsmith
