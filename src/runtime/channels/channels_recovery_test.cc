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
  fs.makeDirectory("/c/bbs/dir.new");
  const struct {
    const char* name;
    bool listingFails;
    int error;  // 0: the answer below
    bool exists;
  } cases[] = {
      {"tgs.log", false, 0, true},
      {"TGS.LOG", false, 0, true},
      {"tgs.new", false, 0, false},
      {"dir.new", false, 0, false},
      {"nodir\\tgs.log", false, 0, false},
      {"sub\\x.txt", false, 0, true},
      // The host name is lower case, so only a listing can find it.
      {"tgs.log", true, err::pathFileAccessError, false},
      {"tgs.new", true, err::pathFileAccessError, false},
      {"sub\\x.txt", true, err::pathFileAccessError, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.listingFails ? ", listing fails" : ""));
    if (c.listingFails) fs.failCall(FsOp::list, 1, EIO);
    bool found = false;
    EXPECT_EQ(errorOf([&] { found = channels.exists(c.name); }), c.error);
    EXPECT_EQ(found, c.exists);
  }
}

TEST_F(ChannelsTest, DropFileNeverReportsAFailureAsAMissingFile) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    int error;
    bool stays;
  } cases[] = {
      {"a plain file", [] {}, 0, false},
      {"an I/O error", [&] { fs.failCall(FsOp::remove, 1, EIO); }, err::pathFileAccessError, true},
      {"no space", [&] { fs.failCall(FsOp::remove, 1, ENOSPC); }, err::pathFileAccessError, true},
      {"a refusal", [&] { fs.failCall(FsOp::remove, 1, EACCES); }, err::pathFileAccessError, true},
      {"an unlistable directory", [&] { fs.failCall(FsOp::list, 1, EIO); },
       err::pathFileAccessError, true},
      {"a read-only file", [&] { fs.setWritable("/c/bbs/tgs.new", false); },
       err::pathFileAccessError, true},
      {"a file open on a channel", [&] { channels.openForInput("tgs.new", 1); },
       err::fileAlreadyOpen, true},
      {"a file gone meanwhile", [&] { fs.failCall(FsOp::remove, 1, ENOENT); }, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs.putFile("/c/bbs/tgs.new", "a\r\n");
    fs.setWritable("/c/bbs/tgs.new", true);
    c.arrange();
    EXPECT_EQ(errorOf([&] { channels.dropFile("tgs.new"); }), c.error);
    EXPECT_EQ(fs.fileBytes("/c/bbs/tgs.new").has_value(), c.stays);
    channels.closeAllChannels();
  }
  fs.putFile("/c/bbs/tgs.new", "");
  ASSERT_EQ(errorOf([&] { channels.dropFile("tgs.new"); }), 0);
  EXPECT_EQ(errorOf([&] { channels.dropFile("tgs.new"); }), 0) << "a missing file is no failure";
  EXPECT_EQ(errorOf([&] { channels.dropFile("tgs.*"); }), err::badFileName);
}

// A run that met a failed sync left lines the host counts as written; the
// next run's own sync would not save them, the rewrite does.
TEST_F(ChannelsTest, ResyncFileSavesBytesWhoseSyncFailed) {
  channels.openForOutput("tgs.log", 2);
  const Text line = Text::fromBytes(std::string(700, 'x'));
  channels.writeLine(2, line);
  fs.failCall(FsOp::sync, 1, EIO);
  ASSERT_EQ(errorOf([&] { channels.syncChannel(2); }), err::deviceIoError);
  channels.closeChannel(2);
  channels.syncDirectoryOf("tgs.log");
  channels.openForAppend("tgs.log", 2);
  channels.syncChannel(2);
  channels.closeChannel(2);

  channels.resyncFile("tgs.log");
  fs.powerCut(CutPolicy{});
  EXPECT_EQ(bytesOf("/c/bbs/tgs.log"), std::string(700, 'x') + "\r\n");
}

TEST_F(ChannelsTest, ResyncFileRaisesWhatTheDiskSays) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    int error;
  } cases[] = {
      {"a read that fails", [&] { fs.failCall(FsOp::readAt, 2, EIO); }, err::pathFileAccessError},
      {"a full disk", [&] { fs.failCall(FsOp::writeAt, 1, ENOSPC); }, err::diskFull},
      {"a short write", [&] { fs.shortWrite(2, 10); }, err::diskFull},
      {"a failed sync", [&] { fs.failCall(FsOp::sync, 1, EIO); }, err::deviceIoError},
      {"an open that fails", [&] { fs.failCall(FsOp::open, 1, EIO); }, err::pathFileAccessError},
      {"a file open on a channel", [&] { channels.openForInput("tgs.log", 1); },
       err::fileAlreadyOpen},
      {"no file",
       [&] {
         fs.putFile("/c/bbs/tgs.log", "");
         channels.dropFile("tgs.log");
       },
       err::fileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs.putFile("/c/bbs/tgs.log", std::string(1500, 'y'));
    c.arrange();
    EXPECT_EQ(errorOf([&] { channels.resyncFile("tgs.log"); }), c.error);
    channels.closeAllChannels();
    EXPECT_EQ(fs.openHandles(), 0);
  }
}

}  // namespace
}  // namespace tagsmith
