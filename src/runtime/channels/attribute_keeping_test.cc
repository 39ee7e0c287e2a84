#include "runtime/channels/attribute_keeping.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

using Tag = AccessList::Tag;

// `setfacl -m u:65534:rw` on a list of mode 0644: the mask shows as the
// group's bits (0664), the group itself may only read.
const std::string namedUser = AccessList::valueOf({{Tag::owner, 6, 0},
                                                   {Tag::user, 6, 65534},
                                                   {Tag::group, 4, 0},
                                                   {Tag::mask, 6, 0},
                                                   {Tag::other, 4, 0}});
const char* const namedUserText = "user::rw-,user:65534:rw-,group::r--,mask::rw-,other::r--";

void putOldList(MemoryFileSystem& fs) {
  fs.putFile("/bbs/files.bbs", "old\r\n");
  fs.setAttributes("/bbs/files.bbs", 1000, 100, 0644);
  fs.putExtendedAttribute("/bbs/files.bbs", "system.posix_acl_access", namedUser);
  fs.putExtendedAttribute("/bbs/files.bbs", "user.sum", "abc");
}

// What the channels do: the mode first, then the rest.
std::string replace(MemoryFileSystem& fs) {
  const HostHandle made = fs.open("/bbs/filesa.bbs", HostAccess::write, true).value;
  const KeptAttributes kept = KeptAttributes::of(fs, "/bbs/files.bbs");
  EXPECT_TRUE(fs.setMode(made, kept.modeFor(fs.status("/bbs/files.bbs").value.mode)).ok());
  std::string lost = kept.giveTo(fs, made);
  EXPECT_TRUE(fs.close(made).ok());
  return lost;
}

struct KeptAttributesTest : ::testing::Test {
  KeptAttributesTest() { putOldList(fs); }

  std::string replace() { return tagsmith::replace(fs); }
  std::uint32_t newMode() { return fs.status("/bbs/filesa.bbs").value.mode; }
  std::map<std::string, std::string> newAttributes() {
    return fs.extendedAttributes("/bbs/filesa.bbs");
  }

  MemoryFileSystem fs;
};

// trusted. attributes are the host's own, not the file's.
TEST_F(KeptAttributesTest, TheNewFileTakesTheAccessListWholeAndTheUserAndSecurityOnes) {
  fs.putExtendedAttribute("/bbs/files.bbs", "security.label", "board");
  fs.putExtendedAttribute("/bbs/files.bbs", "trusted.host", "x");
  EXPECT_EQ(replace(), "");
  std::map<std::string, std::string> expected = fs.extendedAttributes("/bbs/files.bbs");
  expected.erase("trusted.host");
  EXPECT_EQ(newAttributes(), expected);
  EXPECT_EQ(newMode(), 0664U);
}

// Kept or not, the group never gains the rights the mask gives named
// users: without the list it has its group:: entry's.
TEST(KeptAttributesCasesTest, WhatCannotBeKeptIsNamedInOneLine) {
  const struct {
    const char* what;
    std::vector<std::string> refused;
    HostId user;
    std::string lost;
    std::uint32_t mode;
  } cases[] = {
      {"no access lists",
       {"system.posix_acl_access"},
       0,
       std::string("the new file could not keep the access list ") + namedUserText +
           ": Operation not supported",
       0644},
      {"no attributes at all",
       {"system.", "user."},
       0,
       std::string("the new file could not keep user.sum, the access list ") + namedUserText +
           ": Operation not supported",
       0644},
      {"run as the owner", {}, 1000, "", 0664},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    putOldList(fs);
    for (const std::string& prefix : c.refused) fs.refuseExtendedAttributes(prefix);
    fs.runAs(c.user, {100});
    EXPECT_EQ(replace(fs), c.lost);
    EXPECT_EQ(fs.status("/bbs/filesa.bbs").value.mode, c.mode);
  }
}

TEST_F(KeptAttributesTest, ASecurityAttributeTheRunMayNotSetIsNamedUnlessTheFileHasIt) {
  fs.putExtendedAttribute("/bbs/files.bbs", "security.label", "board");
  fs.runAs(1000, {100});
  EXPECT_EQ(replace(), "the new file could not keep security.label: Operation not permitted");
  EXPECT_EQ(newAttributes().count("user.sum"), 1U);

  // The label the host gives every new file of the directory.
  (void)fs.remove("/bbs/filesa.bbs");
  fs.putFile("/bbs/filesa.bbs", "");
  fs.setAttributes("/bbs/filesa.bbs", 1000, 100, 0644);
  fs.putExtendedAttribute("/bbs/filesa.bbs", "security.label", "board");
  const HostHandle made = fs.open("/bbs/filesa.bbs", HostAccess::write, false).value;
  EXPECT_EQ(KeptAttributes::of(fs, "/bbs/files.bbs").giveTo(fs, made), "");
  EXPECT_TRUE(fs.close(made).ok());

  // Each cause once, with what it cost.
  (void)fs.remove("/bbs/filesa.bbs");
  fs.refuseExtendedAttributes("user.");
  EXPECT_EQ(replace(),
            "the new file could not keep security.label: Operation not permitted; nor user.sum: "
            "Operation not supported");
}

TEST_F(KeptAttributesTest, AModelWhoseAttributesCannotBeReadIsNamedAndADiskWithoutThemIsNot) {
  fs.failCall(FsOp::extendedAttributeNames, 1, EIO);
  EXPECT_EQ(replace(), "its extended attributes could not all be read to keep: Input/output error");
  // Nothing read, nothing given: the mode the status shows is the mask's.
  EXPECT_TRUE(newAttributes().empty());

  (void)fs.remove("/bbs/filesa.bbs");
  fs.failCall(FsOp::extendedAttributeNames, 1, EOPNOTSUPP);
  EXPECT_EQ(replace(), "");
  EXPECT_TRUE(newAttributes().empty());
}

}  // namespace
}  // namespace tagsmith
