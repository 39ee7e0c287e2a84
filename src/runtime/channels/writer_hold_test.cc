#include "runtime/channels/writer_hold.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "testing/error_of.h"
#include "testing/memory_fs.h"

namespace tagsmith {
namespace {

constexpr WriterWait patience{std::chrono::seconds(10), std::chrono::milliseconds(1)};

class WriterHoldTest : public ::testing::Test {
 protected:
  WriterHoldTest() { fs.putFile("/c/bbs/files.bbs", "A\r\n"); }

  HostHandle openToRead() { return fs.openOrCreate("/c/bbs/files.bbs", HostAccess::read).value; }

  MemoryFileSystem fs;
  Notices notices;
  const ErrorContext named{"C:\\BBS\\FILES.BBS", "/c/bbs/files.bbs"};
};

// Held once, the hold answers for itself until the writers are let in:
// asking the host again while a writer waits would wait for that writer.
TEST_F(WriterHoldTest, AHoldIsAskedForOnceUntilTheWritersAreLetIn) {
  WriterHold hold(fs, openToRead());
  ASSERT_TRUE(hold.holdOff(patience, named, notices));
  ASSERT_TRUE(hold.holdOff(patience, named, notices));
  EXPECT_TRUE(hold.noWriterHasItOpen(named, notices));
  EXPECT_EQ(fs.calls(FsOp::holdOffWriters), 1);

  const HostHandle board = fs.openOrCreate("/c/bbs/files.bbs", HostAccess::write).value;
  EXPECT_TRUE(hold.writerWaiting(named));
  hold.letIn(named);
  EXPECT_FALSE(hold.held());
  ASSERT_TRUE(fs.close(board).ok());
  ASSERT_TRUE(hold.holdOff(patience, named, notices));
  EXPECT_FALSE(hold.writerWaiting(named));
  EXPECT_EQ(fs.calls(FsOp::holdOffWriters), 2);
  EXPECT_TRUE(notices.lines().empty());

  // One the host could not give is asked for again.
  WriterHold unheld(fs, openToRead());
  fs.failCall(FsOp::holdOffWriters, 1, ENOSYS);
  EXPECT_FALSE(unheld.holdOff(patience, named, notices));
  EXPECT_FALSE(unheld.held());
}

// A look whether a writer has the file open takes no hold with it.
TEST_F(WriterHoldTest, ALookForWritersLetsGoAtOnce) {
  WriterHold hold(fs, openToRead());
  EXPECT_TRUE(hold.noWriterHasItOpen(named, notices));
  EXPECT_FALSE(hold.held());
  EXPECT_EQ(fs.calls(FsOp::letWritersIn), 1);

  const HostHandle board = fs.openOrCreate("/c/bbs/files.bbs", HostAccess::write).value;
  EXPECT_FALSE(hold.noWriterHasItOpen(named, notices));
  EXPECT_TRUE(notices.lines().empty());
  ASSERT_TRUE(fs.close(board).ok());
}

TEST_F(WriterHoldTest, ALookTheHostRefusesIsNoOrAnErrorByWhy) {
  const struct {
    int errnoValue;
    std::optional<ErrorNumber> raised;
    std::vector<std::string> told;
  } cases[] = {
      {ENOSYS,
       {},
       {"tagsmith: /c/bbs: the file system keeps no leases; other writers cannot be held off a "
        "file before it is deleted, and what they write to it after may be lost"}},
      {EACCES,
       {},
       {"tagsmith: /c/bbs/files.bbs: only its owner can hold other writers off before it is "
        "deleted; what another process writes to it after may be lost"}},
      {EIO, ErrorNumber::pathFileAccessError, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errnoValue);
    Notices told;
    WriterHold hold(fs, openToRead());
    fs.failCall(FsOp::holdOffWriters, 1, c.errnoValue);
    bool answer = true;
    EXPECT_EQ(errorOf([&] { answer = hold.noWriterHasItOpen(named, told); }), c.raised);
    if (!c.raised) {
      EXPECT_FALSE(answer);
    }
    EXPECT_EQ(told.lines(), c.told);
  }
}

}  // namespace
}  // namespace tagsmith
