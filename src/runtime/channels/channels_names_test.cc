#include <cerrno>
#include <map>
#include <string>

#include "testing/channels_fixture.h"

namespace tagsmith {
namespace {

using Files = std::map<std::string, std::string>;

class ChannelsNamesTest : public ChannelsTest {
 protected:
  // The .tmp names are the pattern targets: B.TMP differs in case from its neighbours, and dir.tmp
  // fits the same patterns but is a directory.
  ChannelsNamesTest() {
    // Index 3 is drive D, counting from A as 0, so d: names resolve and a rename to d: fails for
    // crossing drives, not for a missing drive.
    drives.roots[3] = "/d";
    fs.makeDirectory("/d");
    fs.putFile("/c/bbs/files.bbs", "old");
    fs.putFile("/c/bbs/filesa.bbs", "new");
    fs.putFile("/c/bbs/a.tmp", "a");
    fs.putFile("/c/bbs/B.TMP", "b");
    fs.putFile("/c/bbs/c.tmp", "c");
    fs.makeDirectory("/c/bbs/dir.tmp");
  }
};

TEST_F(ChannelsNamesTest, DeleteRemovesEveryMatchingPlainFile) {
  channels.deleteFile("*.TMP");
  EXPECT_EQ(fs.files(), (Files{{"/c/bbs/files.bbs", "old"}, {"/c/bbs/filesa.bbs", "new"}}));
  EXPECT_EQ(fs.status("/c/bbs/dir.tmp").value.kind, HostKind::directory);
  // A full name in another case reaches the same host file as the short name would.
  channels.deleteFile("C:\\BBS\\Files.Bbs");
  EXPECT_EQ(fs.fileBytes("/c/bbs/files.bbs"), std::nullopt);
}

// For a delete, a missing directory gives the same error as a missing file, with or without a
// pattern. An unknown drive keeps its own error.
TEST_F(ChannelsNamesTest, DeleteFailures) {
  const auto files = fs.files();
  const struct {
    const char* name;
    std::optional<ErrorNumber> number;
  } cases[] = {
      {"none.txt", ErrorNumber::fileNotFound},
      {"*.zip", ErrorNumber::fileNotFound},
      {"nodir\\files.bbs", ErrorNumber::fileNotFound},
      {"nodir\\*.*", ErrorNumber::fileNotFound},
      {"dir.tmp", ErrorNumber::fileNotFound},
      {"q:\\files.bbs", ErrorNumber::deviceUnavailable},
      {"d:x:y", ErrorNumber::badFileName},
      {"a|b", ErrorNumber::badFileName},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf([&] { channels.deleteFile(c.name); }), c.number) << c.name;
  EXPECT_EQ(fs.files(), files);
}

TEST_F(ChannelsNamesTest, DeleteStopsAtAFileThatIsOpenOrReadOnly) {
  // Matches go in the host's byte order: B.TMP, a.tmp, c.tmp.
  channels.openForInput("A.TMP", channel1);
  EXPECT_EQ(errorOf([&] { channels.deleteFile("?.tmp"); }), ErrorNumber::fileAlreadyOpen);
  EXPECT_EQ(fs.fileBytes("/c/bbs/B.TMP"), std::nullopt);
  EXPECT_EQ(fs.fileBytes("/c/bbs/a.tmp"), "a");
  EXPECT_EQ(fs.fileBytes("/c/bbs/c.tmp"), "c");
  EXPECT_EQ(errorOf([&] { channels.deleteFile("a.tmp"); }), ErrorNumber::fileAlreadyOpen);
  channels.closeChannel(channel1);

  // The host would unlink a read-only file; the old rule refuses it.
  fs.setWritable("/c/bbs/c.tmp", false);
  EXPECT_EQ(errorOf([&] { channels.deleteFile("c.tmp"); }), ErrorNumber::pathFileAccessError);
  EXPECT_EQ(fs.fileBytes("/c/bbs/c.tmp"), "c");
}

TEST_F(ChannelsNamesTest, ARefusedRemovalIs75AndAnyOtherFailure53) {
  const struct {
    int errnoValue;
    std::optional<ErrorNumber> number;
  } cases[] = {{EACCES, ErrorNumber::pathFileAccessError},
               {EPERM, ErrorNumber::pathFileAccessError},
               {EIO, ErrorNumber::fileNotFound}};
  for (const auto& c : cases) {
    // Armed anew for each case, since deleting a plain name calls the host's remove once. The file
    // is writable, so the errno decides the error, not the check before it.
    fs.failCall(FsOp::remove, 1, c.errnoValue);
    EXPECT_EQ(errorOf([&] { channels.deleteFile("a.tmp"); }), c.number);
  }
  EXPECT_EQ(fs.fileBytes("/c/bbs/a.tmp"), "a");
}

TEST_F(ChannelsNamesTest, RenameNeverReplacesAndTheNewNameIsLowerCase) {
  EXPECT_EQ(errorOf([&] { channels.renameFile("FILESA.BBS", "files.bbs"); }),
            ErrorNumber::fileAlreadyExists);
  EXPECT_EQ(fs.fileBytes("/c/bbs/files.bbs"), "old");
  EXPECT_EQ(fs.fileBytes("/c/bbs/filesa.bbs"), "new");
  channels.deleteFile("files.bbs");
  channels.renameFile("filesa.bbs", "FILES.BBS");
  EXPECT_EQ(fs.fileBytes("/c/bbs/files.bbs"), "new");
  // A leading backslash starts at the drive's root, so this rename also moves the file out of bbs.
  channels.renameFile("B.TMP", "\\Renamed.Txt");
  EXPECT_EQ(fs.fileBytes("/c/renamed.txt"), "b");
}

TEST_F(ChannelsNamesTest, RenameFailuresLeaveBothNamesAsTheyWere) {
  channels.openForInput("c.tmp", channel1);
  const auto files = fs.files();
  const struct {
    const char* from;
    const char* to;
    std::optional<ErrorNumber> number;
  } cases[] = {
      {"none.txt", "x.txt", ErrorNumber::fileNotFound},
      {"nodir\\a.tmp", "x.txt", ErrorNumber::pathNotFound},
      {"a.tmp", "nodir\\x.txt", ErrorNumber::pathNotFound},
      {"a.tmp", "d:\\a.tmp", ErrorNumber::renameAcrossDisks},
      {"a.tmp", "*.txt", ErrorNumber::badFileName},
      {"?.tmp", "x.txt", ErrorNumber::badFileName},
      {"a.tmp", "KYBD:", ErrorNumber::badFileName},
      {"C.TMP", "x.txt", ErrorNumber::fileAlreadyOpen},
      {"a.tmp", "c.tmp", ErrorNumber::fileAlreadyOpen},
      {"a.tmp", "b.tmp", ErrorNumber::fileAlreadyExists},
      {"q:\\a.tmp", "q:\\b.tmp", ErrorNumber::deviceUnavailable},
      // The new name is looked at first.
      {"a|b", "C.TMP", ErrorNumber::fileAlreadyOpen},
      {"c.tmp", "c:a:b", ErrorNumber::badFileName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { channels.renameFile(c.from, c.to); }), c.number)
        << c.from << " -> " << c.to;
  }
  EXPECT_EQ(fs.files(), files);
}

// 58 is answered by deleting the file in the way, so only a name that is
// taken gives it; a rename the host refuses for rights, a read-only disk or
// an immutable file is an access error.
TEST_F(ChannelsNamesTest, ATakenNameIs58ARefusalIs75AndAnyOtherFailure5) {
  const struct {
    int errnoValue;
    std::optional<ErrorNumber> number;
  } cases[] = {
      {EEXIST, ErrorNumber::fileAlreadyExists},  {ENOTEMPTY, ErrorNumber::fileAlreadyExists},
      {EISDIR, ErrorNumber::fileAlreadyExists},  {EACCES, ErrorNumber::pathFileAccessError},
      {EPERM, ErrorNumber::pathFileAccessError}, {EROFS, ErrorNumber::pathFileAccessError},
      {EBUSY, ErrorNumber::pathFileAccessError}, {EXDEV, ErrorNumber::renameAcrossDisks},
      {EIO, ErrorNumber::illegalFunctionCall}};
  for (const auto& c : cases) {
    // Both names are on one drive and x.tmp is free, so every case gets as far as the host's
    // rename; even EXDEV is answered from the errno, not from the drive letters.
    fs.failCall(FsOp::rename, 1, c.errnoValue);
    EXPECT_EQ(errorOf([&] { channels.renameFile("a.tmp", "x.tmp"); }), c.number);
  }
  EXPECT_EQ(fs.fileBytes("/c/bbs/a.tmp"), "a");
  EXPECT_EQ(fs.fileBytes("/c/bbs/x.tmp"), std::nullopt);
}

}  // namespace
}  // namespace tagsmith
