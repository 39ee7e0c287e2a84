#include "program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tagsmith::testing {
namespace fs = std::filesystem;

Board::Board() {
  // A short name: its DOS form is the name itself, so boards of tests that
  // run side by side never share a DOS name.
  std::string pattern = (fs::temp_directory_path() / "tsXXXXXX").string();
  // mkdtemp replaces the six X's inside the string itself, so root_ can take the real name only
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

Board::~Board() {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
    // The iterator enters a directory only after this body has run for it, so one that a test
    // locked is opened up in time to be walked and removed.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(root_, ignored);
}

void Board::write(const std::string& relative, const std::string& bytes) const {
  const fs::path target = root_ / relative;
  fs::create_directories(target.parent_path());
  // The temporary stream closes at the end of the statement, so a program started next finds the
  // bytes in the file.
  std::ofstream(target, std::ios::binary) << bytes;
}

std::string Board::read(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  if (!in) throw std::runtime_error("missing " + relative);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Board::exists(const std::string& relative) const {
  return fs::exists(root_ / relative);
}

std::vector<std::string> Board::files() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    // Directory order is unspecified, hence the sort below. A link that leads nowhere is not a
    // regular file and is not listed.
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root_).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The copy of the program that programForAnyUser gives, gone with the
// tests' process.
class ProgramCopy {
 public:
  ProgramCopy() {
    std::string pattern = (fs::temp_directory_path() / "tsbinXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    path_ = (directory_ / "tagsmith").string();
    fs::copy_file(TAGSMITH_BINARY, path_);
    const fs::perms everyoneMayRun = fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec;
    // mkdtemp lets only the owner in (mode 0700). With 0755 other users can enter the directory
    // and run the copy, but not change either.
    fs::permissions(directory_, everyoneMayRun);
    fs::permissions(path_, everyoneMayRun);
  }
  ~ProgramCopy() {
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  fs::path directory_;
  std::string path_;
};

}  // namespace

const std::string& programForAnyUser() {
  // Built at the first call and kept until the process exits, so the returned reference stays
  // valid throughout the tests.
  static const ProgramCopy copy;
  return copy.path();
}

namespace {

Environment boardDrives(const Board& board) {
  return {{"TAGSMITH_DRIVE_C", board.root().string()},
          {"TAGSMITH_DRIVE_D", board.path("d").string()}};
}

// Standard error goes to errorsFd when one is given, else with the output.
StartedProgram start(const Board& board, const Environment& env,
                     const std::vector<std::string>& args = {}, int errorsFd = -1,
                     const std::string& workingDirectory = {},
                     const std::optional<RunAs>& as = std::nullopt) {
  // The key feeder may write after the program has ended.
  signal(SIGPIPE, SIG_IGN);
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> settings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("TAGSMITH_DRIVE_")) continue;
    settings.emplace_back(*e);
  }
  for (const auto& [name, value] : env) settings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& s : settings) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errorsFd >= 0 ? errorsFd : output[1], 2);
  const fs::path startIn = board.path(workingDirectory);
  posix_spawn_file_actions_addchdir_np(&actions, startIn.c_str());
  const bool anotherUser = as || ::geteuid() != 0;
  std::string program = anotherUser ? programForAnyUser() : std::string(TAGSMITH_BINARY);
  std::vector<std::string> words{program};
  if (as) {
    words = {TAGSMITH_RUN_AS, std::to_string(as->user),           std::to_string(as->group),
             as->groups,      as->mayChangeIds ? "keep" : "drop", program};
    program = TAGSMITH_RUN_AS;
  }
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The program starts with SIGPIPE at its default, as a shell starts it,
  // not ignored as it is here.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t byDefault;
  sigemptyset(&byDefault);
  sigaddset(&byDefault, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &byDefault);
  // A session of its own: no controlling terminal, so a dry run started
  // from a developer's terminal draws no screen on it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(output[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  return {pid, input[1], output[0]};
}

}  // namespace

StartedProgram startProgram(const Board& board) {
  return start(board, boardDrives(board));
}

RunResult runProgram(const Board& board) {
  return runProgram(board, boardDrives(board));
}

RunResult runProgram(const Board& board, const Environment& env) {
  // An empty env still counts as given: the program then gets no drive variables, not the board's
  // defaults.
  return runProgram(board, RunOptions{{}, env});
}

RunResult runWith(const Board& board, std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  return runProgram(board, options);
}

RunResult runProgram(const Board& board, const RunOptions& options) {
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const StartedProgram program =
      start(board, options.drives.value_or(boardDrives(board)), options.args, errors[1],
            options.workingDirectory, options.as);
  // Needed for errorReader to see the end of the pipe; otherwise its join would hang.
  close(errors[1]);
  RunResult result;
  // Both pipes are drained at once, since a program blocked on a full error pipe would never end
  // its output. Each thread appends to its own string, so no lock is needed.
  std::thread errorReader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
      result.errors.append(buffer, n);
    }
  });
  std::atomic<bool> running{true};
  std::thread keys([&] {
    while (running) {
      const char key = 'k';
      // With SIGPIPE ignored, a write after the program has gone fails here and ends the loop.
      if (::write(program.input, &key, 1) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  char buffer[4096];
  for (ssize_t n; (n = ::read(program.output, buffer, sizeof buffer)) > 0;) {
    result.output.append(buffer, n);
  }
  int status = 0;
  waitpid(program.pid, &status, 0);
  // The threads are joined before the descriptors they use are closed.
  running = false;
  keys.join();
  errorReader.join();
  close(errors[0]);
  close(program.input);
  close(program.output);
  // A death by signal is reported as a shell does: SIGKILL, 9, gives 137.
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string joined;
  // The last line gets its ending too: {"a", "b"} gives "a\r\nb\r\n", and no lines give an empty
  // string.
  for (const auto& line : lines) joined += line + "\r\n";
  return joined;
}

std::string withoutSeconds(const std::string& events) {
  static const std::regex seconds("[0-9]+\\.[0-9]{2} seconds");
  static const std::regex address("address [0-9A-F]{4}:[0-9A-F]{4}");
  return std::regex_replace(std::regex_replace(events, seconds, "S seconds"), address,
                            "address XXXX:XXXX");
}

}  // namespace tagsmith::testing
