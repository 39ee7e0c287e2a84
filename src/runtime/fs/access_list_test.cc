#include "runtime/fs/access_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tagsmith {
namespace {

using Tag = AccessList::Tag;

// What `setfacl -m u:65534:rw` leaves on a file of mode 0644, as the
// kernel gives it: the mask rw-, the owning group r--.
std::string namedUserList() {
  return AccessList::valueOf({{Tag::owner, 6, 0},
                              {Tag::user, 6, 65534},
                              {Tag::group, 4, 0},
                              {Tag::mask, 6, 0},
                              {Tag::other, 4, 0}});
}

TEST(AccessListTest, TheKernelsValueIsReadForItsBitsAndItsText) {
  const std::string kernel(
      "\x02\x00\x00\x00"
      "\x01\x00\x06\x00\xff\xff\xff\xff"
      "\x02\x00\x06\x00\xfe\xff\x00\x00"
      "\x04\x00\x04\x00\xff\xff\xff\xff"
      "\x10\x00\x06\x00\xff\xff\xff\xff"
      "\x20\x00\x04\x00\xff\xff\xff\xff",
      44);
  EXPECT_EQ(namedUserList(), kernel);
  const std::optional<AccessList> list = AccessList::parse(kernel);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->text(), "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::r--");
  // A status shows the mask where the group's bits are.
  EXPECT_EQ(list->permissionBits(), 0664U);
  EXPECT_EQ(list->groupRights(), 4U);

  const std::optional<AccessList> noMask = AccessList::parse(AccessList::valueOf(
      {{Tag::owner, 7, 0}, {Tag::group, 5, 0}, {Tag::namedGroup, 1, 100}, {Tag::other, 0, 0}}));
  ASSERT_TRUE(noMask);
  EXPECT_EQ(noMask->permissionBits(), 0750U);
  EXPECT_EQ(noMask->text(), "user::rwx,group::r-x,group:100:--x,other::---");
}

TEST(AccessListTest, AValueInNoKnownFormatIsNone) {
  const std::string good = namedUserList();
  std::string otherVersion = good;
  otherVersion[0] = '\x03';
  std::string unknownTag = good;
  unknownTag[4] = '\x40';
  const struct {
    const char* what;
    std::string value;
  } cases[] = {
      {"empty", ""},
      {"a torn entry", good.substr(0, good.size() - 3)},
      {"another version", otherVersion},
      {"an unknown tag", unknownTag},
      {"no other:: entry", AccessList::valueOf({{Tag::owner, 6, 0}, {Tag::group, 4, 0}})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(AccessList::parse(c.value)) << c.what;
  }
}

}  // namespace
}  // namespace tagsmith
