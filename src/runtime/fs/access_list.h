// AccessList: a file's POSIX access list as Linux keeps it, the value of
// its extended attribute system.posix_acl_access.
//
// The value is copied from file to file as it is; it is read only for
// what the permission bits then show and to name it to the sysop.  A
// status's group bits are the list's mask where it has one, not the
// rights of the file's group: a file that cannot take the list over must
// take its group:: entry instead, or the group gains what the mask lets
// named users have.
#pragma once

#include <linux/posix_acl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tagsmith {

inline constexpr std::string_view accessListAttribute = "system.posix_acl_access";

class AccessList {
 public:
  // The kernel's tags, as the attribute holds them.
  enum class Tag : std::uint16_t {
    owner = ACL_USER_OBJ,
    user = ACL_USER,
    group = ACL_GROUP_OBJ,
    namedGroup = ACL_GROUP,
    mask = ACL_MASK,
    other = ACL_OTHER
  };
  struct Entry {
    Tag tag;
    std::uint32_t rights;  // read 4, write 2, execute 1
    std::uint32_t id;      // the user or group of a named entry
  };

  // Nothing for a value that is not a list in the kernel's format (version
  // 2, each entry a tag, its rights and an id, little-endian), or one
  // without its owner, group and other entries.
  static std::optional<AccessList> parse(std::string_view value);
  // The value of a list of these entries, for tests.
  static std::string valueOf(const std::vector<Entry>& entries);

  // The permission bits (0777) the list stands for, as a status shows
  // them: the group's are the mask's where there is one.
  [[nodiscard]] std::uint32_t permissionBits() const;
  // The rights of the group:: entry (0 to 7).
  [[nodiscard]] std::uint32_t groupRights() const { return rightsOf(Tag::group); }
  // As getfacl's short form writes it, ids as numbers:
  // "user::rw-,user:1001:rw-,group::r--,mask::rw-,other::r--".
  [[nodiscard]] std::string text() const;

 private:
  explicit AccessList(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  [[nodiscard]] std::uint32_t rightsOf(Tag tag) const;
  [[nodiscard]] bool has(Tag tag) const;

  std::vector<Entry> entries_;
};

}  // namespace tagsmith
