// The name operations of the recovery from an interrupted run.  Each one
// answers a question the recovery acts on, so none may take a failing disk
// for a missing file.
#include <cerrno>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

TEST_F(ChannelsTest, ExistsTellsAMissingNameFromADirectoryThatCannotBeListed) {
  fs.putFile("/c/bbs/tgs.log", "*a\r\n");
  fs.putFile("/c/bbs/sub/x.txt", "x");
  fs.putFile("/c/bbs/Mixed/x.txt", "x");
  fs.makeDirectory("/c/bbs/dir.new");
  const struct {
    const char* name;
    bool listingFails;
    std::optional<ErrorNumber> number;  // none: the answer below
    bool exists;
  } cases[] = {
      {"tgs.log", false, {}, true},
      {"TGS.LOG", false, {}, true},
      {"tgs.new", false, {}, false},
      {"dir.new", false, {}, false},
      {"nodir\\tgs.log", false, {}, false},
      {"sub\\x.txt", false, {}, true},
      // A directory in mixed case is found only by a listing.
      {"MIXED\\x.txt", false, {}, true},
      {"MIXED\\x.txt", true, ErrorNumber::pathFileAccessError, false},
      // The lower-case spelling answers without a listing, and so do the
      // three spellings of a name that may be absent: the listings set to
      // fail are never asked for.
      {"TGS.LOG", true, {}, true},
      {"TGS.NEW", true, {}, false},
      {"SUB\\x.txt", true, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.listingFails ? ", listing fails" : ""));
    if (c.listingFails) fs.failCall(FsOp::list, 1, EIO);
    bool found = false;
    EXPECT_EQ(errorOf([&] { found = channels.exists(c.name); }), c.number);
    EXPECT_EQ(found, c.exists);
  }
}

TEST_F(ChannelsTest, DropFileNeverReportsAFailureAsAMissingFile) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::optional<ErrorNumber> number;
    bool stays;
  } cases[] = {
      {"a plain file", [] {}, {}, false},
      {"an I/O error", [&] { fs.failCall(FsOp::remove, 1, EIO); }, ErrorNumber::pathFileAccessError,
       true},
      {"no space", [&] { fs.failCall(FsOp::remove, 1, ENOSPC); }, ErrorNumber::pathFileAccessError,
       true},
      {"a refusal", [&] { fs.failCall(FsOp::remove, 1, EACCES); }, ErrorNumber::pathFileAccessError,
       true},
      // The second look is the directory's, which answers.
      {"looks at the name that fail, then its listing",
       [&] {
         fs.failCall(FsOp::linkStatus, 1, EIO);
         fs.failCall(FsOp::linkStatus, 3, EIO);
         fs.failCall(FsOp::list, 1, EIO);
       },
       ErrorNumber::pathFileAccessError, true},
      {"a read-only file", [&] { fs.setWritable("/c/bbs/tgs.new", false); },
       ErrorNumber::pathFileAccessError, true},
      {"a file open on a channel", [&] { channels.openForInput("tgs.new", channel1); },
       ErrorNumber::fileAlreadyOpen, true},
      {"a file gone meanwhile", [&] { fs.failCall(FsOp::remove, 1, ENOENT); }, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs.putFile("/c/bbs/tgs.new", "a\r\n");
    fs.setWritable("/c/bbs/tgs.new", true);
    c.arrange();
    // Not the host's spelling: the lookup looks at its lower-case one.
    EXPECT_EQ(errorOf([&] { channels.dropFile("TGS.NEW"); }), c.number);
    EXPECT_EQ(fs.fileBytes("/c/bbs/tgs.new").has_value(), c.stays);
    channels.closeAllChannels();
  }
  fs.putFile("/c/bbs/tgs.new", "");
  ASSERT_EQ(errorOf([&] { channels.dropFile("tgs.new"); }), std::nullopt);
  EXPECT_EQ(errorOf([&] { channels.dropFile("tgs.new"); }), std::nullopt)
      << "a missing file is no failure";
  EXPECT_EQ(errorOf([&] { channels.dropFile("tgs.*"); }), ErrorNumber::badFileName);
}

}  // namespace
}  // namespace tagsmith
