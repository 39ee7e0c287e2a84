#include "runtime/fs/access_list.h"

#include <algorithm>
#include <utility>

namespace tagsmith {
namespace {

constexpr std::uint32_t version = 2;
constexpr std::size_t headerSize = 4;
constexpr std::size_t entrySize = 8;

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

void appendLittleEndian(std::string& bytes, std::uint32_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  }
}

const char* tagName(AccessList::Tag tag) {
  switch (tag) {
    case AccessList::Tag::owner:
    case AccessList::Tag::user:
      return "user";
    case AccessList::Tag::group:
    case AccessList::Tag::namedGroup:
      return "group";
    case AccessList::Tag::mask:
      return "mask";
    case AccessList::Tag::other:
      return "other";
  }
  return "?";
}

bool isNamed(AccessList::Tag tag) {
  return tag == AccessList::Tag::user || tag == AccessList::Tag::namedGroup;
}

}  // namespace

std::optional<AccessList> AccessList::parse(std::string_view value) {
  if (value.size() < headerSize || (value.size() - headerSize) % entrySize != 0) {
    return std::nullopt;
  }
  if (littleEndian(value, 0, 4) != version) return std::nullopt;
  std::vector<Entry> entries;
  for (std::size_t at = headerSize; at < value.size(); at += entrySize) {
    const std::uint32_t tag = littleEndian(value, at, 2);
    switch (static_cast<Tag>(tag)) {
      case Tag::owner:
      case Tag::user:
      case Tag::group:
      case Tag::namedGroup:
      case Tag::mask:
      case Tag::other:
        break;
      default:
        return std::nullopt;
    }
    entries.push_back({static_cast<Tag>(tag), littleEndian(value, at + 2, 2) & 07,
                       littleEndian(value, at + 4, 4)});
  }
  AccessList list(std::move(entries));
  if (!list.has(Tag::owner) || !list.has(Tag::group) || !list.has(Tag::other)) return std::nullopt;
  return list;
}

std::string AccessList::valueOf(const std::vector<Entry>& entries) {
  std::string value;
  appendLittleEndian(value, version, 4);
  for (const Entry& entry : entries) {
    appendLittleEndian(value, static_cast<std::uint32_t>(entry.tag), 2);
    appendLittleEndian(value, entry.rights, 2);
    appendLittleEndian(value, isNamed(entry.tag) ? entry.id : 0xffffffffU, 4);
  }
  return value;
}

bool AccessList::has(Tag tag) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return entry.tag == tag; });
}

std::uint32_t AccessList::rightsOf(Tag tag) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& entry) { return entry.tag == tag; });
  return it == entries_.end() ? 0 : it->rights;
}

std::uint32_t AccessList::permissionBits() const {
  const std::uint32_t group = has(Tag::mask) ? rightsOf(Tag::mask) : rightsOf(Tag::group);
  return (rightsOf(Tag::owner) << 6) | (group << 3) | rightsOf(Tag::other);
}

std::string AccessList::text() const {
  std::string text;
  for (const Entry& entry : entries_) {
    if (!text.empty()) text += ',';
    text += tagName(entry.tag);
    text += ':';
    if (isNamed(entry.tag)) text += std::to_string(entry.id);
    text += ':';
    text += (entry.rights & 4) ? 'r' : '-';
    text += (entry.rights & 2) ? 'w' : '-';
    text += (entry.rights & 1) ? 'x' : '-';
  }
  return text;
}

}  // namespace tagsmith
