// The hook the program brings its screen up to date in: it runs before the
// host is asked anything that may keep the run waiting, and never for the
// lines read and written in between.
#include <cstdint>
#include <functional>
#include <string>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

TEST_F(ChannelsTest, TheWaitHookRunsBeforeNameOperationsAndSyncsOnly) {
  fs.putFile("/c/bbs/in.txt", "A\r\nB\r\n");
  int hooks = 0;
  std::int64_t hostCallsAtHook = -1;
  const auto hostCalls = [&] {
    std::int64_t calls = 0;
    for (const FsOp op : {FsOp::open, FsOp::sync, FsOp::syncDirectory, FsOp::rename, FsOp::remove,
                          FsOp::status, FsOp::list}) {
      calls += fs.calls(op);
    }
    return calls;
  };
  channels.setBeforeWaiting([&] {
    ++hooks;
    hostCallsAtHook = hostCalls();
  });
  Text line;
  const struct {
    const char* what;
    std::function<void()> call;
    bool waits;
  } steps[] = {
      {"open for input", [&] { channels.openForInput("in.txt", channel1); }, true},
      {"open for output", [&] { channels.openForOutput("out.txt", channel2); }, true},
      {"end test", [&] { (void)channels.atEndOfFile(channel1); }, false},
      {"read", [&] { channels.readLine(channel1, line); }, false},
      {"write", [&] { channels.writeLine(channel2, line); }, false},
      {"sync", [&] { channels.syncChannel(channel2); }, true},
      {"close", [&] { channels.closeChannel(channel2); }, false},
      {"directory sync", [&] { channels.syncDirectoryOf("out.txt"); }, true},
      {"rename", [&] { channels.renameFile("out.txt", "new.txt"); }, true},
      {"exists", [&] { (void)channels.exists("new.txt"); }, true},
      {"delete", [&] { channels.deleteFile("new.txt"); }, true},
  };
  for (const auto& step : steps) {
    const int hooksBefore = hooks;
    const std::int64_t callsBefore = hostCalls();
    step.call();
    EXPECT_EQ(hooks - hooksBefore, step.waits ? 1 : 0) << step.what;
    if (step.waits) {
      EXPECT_EQ(hostCallsAtHook, callsBefore) << step.what << ": the hook came late";
    }
  }
}

}  // namespace
}  // namespace tagsmith
