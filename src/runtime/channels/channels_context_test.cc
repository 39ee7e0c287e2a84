// What a raised error tells beside its number: the DOS name and host path
// it concerns and the errno behind it, so that a diagnostic can name them.
#include <cerrno>
#include <functional>
#include <string>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

// Holds the outcome of one channel call: the error number, empty when nothing was raised, and a
// copy of the context that outlives the caught exception.
struct Raised {
  std::optional<ErrorNumber> number;
  ErrorContext context;
};

// Catches RunError alone; an exception of another type leaves the test body and fails the test.
Raised raisedBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return {error.number, error.context};
  }
  return {};
}

TEST_F(ChannelsTest, AnErrorNamesTheFileItConcernsAndTheErrnoBehindIt) {
  fs.putFile("/c/bbs/files.bbs", "old\r\n");
  fs.putFile("/c/bbs/filesa.bbs", "new\r\n");
  fs.putFile("/c/bbs/ro.txt", "x");
  fs.setWritable("/c/bbs/ro.txt", false);
  const struct {
    const char* what;
    std::function<void()> call;
    ErrorNumber number;
    const char* dosName;
    const char* hostPath;
    int errnoValue;
  } cases[] = {
      {"a missing input file", [&] { channels.openForInput("ul.log", channel1); },
       ErrorNumber::fileNotFound, "C:\\BBS\\UL.LOG", "/c/bbs/ul.log", 0},
      {"a refused open",
       [&] {
         fs.failCall(FsOp::open, 1, EIO);
         channels.openForAppend("files.bbs", channel1);
       },
       ErrorNumber::pathFileAccessError, "C:\\BBS\\FILES.BBS", "/c/bbs/files.bbs", EIO},
      {"a missing directory", [&] { channels.openForOutput("nodir\\x.txt", channel1); },
       ErrorNumber::pathNotFound, "C:\\BBS\\NODIR\\X.TXT", "/c/bbs/nodir", 0},
      {"a read-only file deleted", [&] { channels.deleteFile("ro.txt"); },
       ErrorNumber::pathFileAccessError, "C:\\BBS\\RO.TXT", "/c/bbs/ro.txt", 0},
      {"a rename onto an existing list", [&] { channels.renameFile("filesa.bbs", "files.bbs"); },
       ErrorNumber::fileAlreadyExists, "C:\\BBS\\FILES.BBS", "/c/bbs/files.bbs", EEXIST},
      {"a full disk at close",
       [&] {
         channels.openForOutput("out.txt", channel2);
         channels.writeLine(channel2, "line");
         fs.failCall(FsOp::writeAt, 1, ENOSPC);
         channels.closeChannel(channel2);
       },
       ErrorNumber::diskFull, "C:\\BBS\\OUT.TXT", "/c/bbs/out.txt", ENOSPC},
      {"a failed sync",
       [&] {
         channels.openForOutput("out.txt", channel2);
         fs.failCall(FsOp::sync, 1, EIO);
         channels.syncChannel(channel2);
       },
       ErrorNumber::deviceIoError, "C:\\BBS\\OUT.TXT", "/c/bbs/out.txt", EIO},
      {"a bad name", [&] { channels.openForInput("a|b", channel1); }, ErrorNumber::badFileName,
       "a|b", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Raised raised = raisedBy(c.call);
    EXPECT_EQ(raised.number, c.number);
    EXPECT_EQ(raised.context.dosName, c.dosName);
    EXPECT_EQ(raised.context.hostPath, c.hostPath);
    EXPECT_EQ(raised.context.errnoValue, c.errnoValue);
    channels.closeAllChannels();
  }
}

}  // namespace
}  // namespace tagsmith
