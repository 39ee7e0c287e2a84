// What a replaced list or log keeps besides its owner, group and mode: its
// access list whole and its user. attributes, whether the run started as
// root or as the board's owner; where the file system takes no access
// list, the group keeps its own rights, not the mask's, and the sysop is
// told once per file.  A list or log with a second name (a hard link, a
// `cp -al` snapshot) is replaced under its own name alone, and the sysop
// is told; the other name keeps the old file.  The lists and attributes are
// set by setfacl and setfattr, as a sysop sets them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "one_upload.h"
#include "program_runner.h"

namespace tagsmith::testing {
namespace {

namespace fs = std::filesystem;

// The DOS emulator's user, to whom the sysop gives the board's files.
constexpr unsigned emulatorUser = otherUser;

using oneUpload::listLine;
using oneUpload::logLine;
using oneUpload::taggedLine;
const std::vector<std::string> replaced = {"ul.log", "d/FILES/files.bbs"};

std::optional<std::string> attributeOf(const fs::path& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return std::nullopt;
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// What the board's user and tools see of a file.
struct Rights {
  std::optional<std::string> accessList;
  std::optional<std::string> sum;
  unsigned mode = 0;
  unsigned owner = 0;
  bool operator==(const Rights&) const = default;
};

void PrintTo(const Rights& rights, std::ostream* out) {
  *out << "mode " << std::oct << rights.mode << std::dec << ", owner " << rights.owner
       << (rights.accessList ? ", an access list" : ", no access list")
       << (rights.sum ? ", user.sum " + *rights.sum : ", no user.sum");
}

Rights rightsOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return {attributeOf(path, "system.posix_acl_access"), attributeOf(path, "user.sum"),
          static_cast<unsigned>(status.st_mode & 07777), static_cast<unsigned>(status.st_uid)};
}

// The sysop's setfacl and setfattr on each replaced file; false (and the
// test skipped) where the tools are missing or the file system takes none.
bool giveAccessListsAndSums(const Board& board) {
  for (const std::string& name : replaced) {
    const std::string path = board.path(name).string();
    const std::string commands = "setfacl -m u:" + std::to_string(emulatorUser) + ":rw '" + path +
                                 "' && setfattr -n user.sum -v abc '" + path + "'";
    if (std::system((commands + " 2>/dev/null").c_str()) != 0) return false;
  }
  return true;
}

#define GIVE_ACCESS_LISTS_OR_SKIP(board)                                                \
  if (!giveAccessListsAndSums(board)) {                                                 \
    GTEST_SKIP() << "setfacl and setfattr (packages acl and attr) are missing, or the " \
                    "temporary directory's file system holds no access lists or user. " \
                    "attributes";                                                       \
  }

TEST(ProgramAttributes, AnAccessListAndAUserAttributeSurviveARunAsRootAndAsTheOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the board to another user";
  const struct {
    const char* what;
    std::optional<RunAs> as;
  } cases[] = {{"root", std::nullopt}, {"the board's user", RunAs{boardUser, boardGroup}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    oneUpload::write(board);
    for (const fs::path& path : {board.root(), board.path("d"), board.path("d/FILES"),
                                 board.path("ul.log"), board.path("d/FILES/files.bbs")}) {
      ASSERT_EQ(::chown(path.c_str(), boardUser, boardGroup), 0) << path;
    }
    fs::permissions(board.path("ul.log"), fs::perms(0644));
    fs::permissions(board.path("d/FILES/files.bbs"), fs::perms(0644));
    GIVE_ACCESS_LISTS_OR_SKIP(board);
    std::map<std::string, Rights> before;
    for (const std::string& name : replaced) before[name] = rightsOf(board.path(name));
    // The emulator's user may write through the list, the group only read.
    ASSERT_EQ(before["ul.log"].mode, 0664U);

    const RunResult run = runProgram(board, RunOptions{{}, {}, {}, c.as});

    EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
    EXPECT_EQ(board.read("ul.log"), crlf({"*" + logLine}));
    for (const std::string& name : replaced) {
      EXPECT_EQ(rightsOf(board.path(name)), before[name]) << name;
    }
  }
}

// A file system that takes no access list is played by a shim; it takes
// the user. attributes still.
TEST(ProgramAttributes, WithoutAccessListsTheRunEndsAndNamesWhatEachFileLost) {
  Board board;
  oneUpload::write(board);
  fs::permissions(board.path("ul.log"), fs::perms(0644));
  fs::permissions(board.path("d/FILES/files.bbs"), fs::perms(0644));
  GIVE_ACCESS_LISTS_OR_SKIP(board);

  const RunResult run =
      runProgram(board, Environment{{"TAGSMITH_DRIVE_C", board.root().string()},
                                    {"TAGSMITH_DRIVE_D", board.path("d").string()},
                                    {"LD_PRELOAD", TAGSMITH_NO_ACCESS_LISTS_SHIM}});

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + logLine}));
  const std::string lost = ": the new file could not keep the access list user::rw-,user:" +
                           std::to_string(emulatorUser) +
                           ":rw-,group::r--,mask::rw-,other::r--: Operation not supported\n";
  EXPECT_EQ(run.errors, "tagsmith: " + board.path("d/FILES/files.bbs").string() + lost +
                            "tagsmith: " + board.path("ul.log").string() + lost);
  for (const std::string& name : replaced) {
    const Rights rights = rightsOf(board.path(name));
    // Not the mask's rw: the group could only read.
    EXPECT_EQ(rights.mode, 0644U) << name;
    EXPECT_FALSE(rights.accessList) << name;
    EXPECT_EQ(rights.sum, "abc") << name;
  }
}

std::string namesNotice(const Board& board, const std::string& name, int names,
                        const std::string& advice) {
  return "tagsmith: " + board.path(name).string() + ": it had " + std::to_string(names) +
         " names (hard links); it is replaced under this one alone, so they now differ; " + advice +
         "\n";
}

const std::string listAdvice =
    "areas that share a list should share it by a symbolic link, which is followed";
const std::string logAdvice =
    "nodes that share a log should share it by a symbolic link and run the program where the "
    "log lies";

// A dry run tells first what the run then tells, and changes nothing.
TEST(ProgramAttributes, AHardLinkedListAndLogAreReplacedUnderTheirOwnNameAndSaySo) {
  Board board;
  oneUpload::write(board);
  fs::create_directories(board.path("d/MORE"));
  fs::create_directories(board.path("node2"));
  fs::create_hard_link(board.path("d/FILES/files.bbs"), board.path("d/MORE/files.bbs"));
  fs::create_hard_link(board.path("ul.log"), board.path("node2/ul.log"));
  const std::string told = namesNotice(board, "ul.log", 2, logAdvice) +
                           namesNotice(board, "d/FILES/files.bbs", 2, listAdvice);

  RunOptions dryRun;
  dryRun.args = {"--dry-run"};
  const RunResult predicted = runProgram(board, dryRun);
  EXPECT_EQ(predicted.errors, told);
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({listLine}));

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, told);
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
  EXPECT_EQ(board.read("ul.log"), crlf({"*" + logLine}));
  EXPECT_EQ(board.read("d/MORE/files.bbs"), crlf({listLine}));
  EXPECT_EQ(board.read("node2/ul.log"), crlf({logLine}));
}

TEST(ProgramAttributes, ACpAlSnapshotOfTheBoardStaysAsItWas) {
  Board board;
  oneUpload::write(board);
  const fs::path snapshot = board.root().string() + ".snapshot";
  ASSERT_EQ(
      std::system(("cp -al '" + board.root().string() + "' '" + snapshot.string() + "'").c_str()),
      0);
  std::map<std::string, std::string> kept;
  for (const std::string& name : board.files()) kept[name] = board.read(name);

  const RunResult run = runProgram(board);

  EXPECT_NE(run.output.find("    All done...."), std::string::npos) << run.output;
  EXPECT_EQ(run.errors, namesNotice(board, "ul.log", 2, logAdvice) +
                            namesNotice(board, "d/FILES/files.bbs", 2, listAdvice));
  EXPECT_EQ(board.read("d/FILES/files.bbs"), crlf({taggedLine}));
  std::map<std::string, std::string> inSnapshot;
  for (const auto& entry : fs::recursive_directory_iterator(snapshot)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    inSnapshot[fs::relative(entry.path(), snapshot).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove_all(snapshot);
  EXPECT_EQ(inSnapshot, kept);
}

}  // namespace
}  // namespace tagsmith::testing
