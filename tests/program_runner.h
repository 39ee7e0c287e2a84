// Runs the real tagsmith binary over a board in a temporary directory.
//
// Standard output is captured (so the program sees it redirected) and
// standard input is a pipe that receives one byte every few milliseconds
// while the program runs: each byte arriving during a pause ends it, so a
// whole run takes milliseconds instead of its 23 seconds of pauses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tagsmith::testing {

class Board {
 public:
  Board();
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // The board's root, mapped as drive C: and the current directory.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path path(const std::string& relative) const { return root_ / relative; }

  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // Every regular file under the root, relative names, in order.
  std::vector<std::string> files() const;

 private:
  std::filesystem::path root_;
};

struct RunResult {
  std::string output;  // standard output
  std::string errors;  // standard error
  int exitStatus = -1;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Who the program is started as (through the run_as helper).
struct RunAs {
  unsigned user = 0;
  unsigned group = 0;
  std::string groups = "-";  // supplementary groups, comma-separated
  bool mayChangeIds = true;  // false: not even root may become another user
};

// Ids no account on the test machine is expected to have: a board given
// to one of them, and a user who is not the board's.
inline constexpr unsigned boardUser = 61234;
inline constexpr unsigned boardGroup = 61234;
inline constexpr unsigned otherUser = 61236;
inline constexpr unsigned otherGroup = 61235;

struct RunOptions {
  std::vector<std::string> args;      // after the program's name
  std::optional<Environment> drives;  // the board's C: and D: when not given
  // Where the program starts, relative to the board's root; the root when
  // not given.
  std::string workingDirectory = {};
  // The user it is started as; the tests' own (root, in CI) when not given.
  std::optional<RunAs> as = {};
};

// The program started over a board: its standard input and output are
// pipes whose other ends are held here.
struct StartedProgram {
  int pid = -1;
  int input = -1;   // the write end of the program's standard input
  int output = -1;  // the read end of its standard output and error
};

// Starts the program with the board's root as working directory and as
// drive C:, and the board's folder "d" as drive D:.  The caller waits for
// it and closes both ends.
// The program's path for a run as a user other than the tests' own, who
// may not be let into the build tree (a clone in a mktemp directory is its
// owner's alone): a copy in a directory every user may enter, made at the
// first call.  A test that gives up root itself, or limits the size of the
// files its process may write, calls it before.
const std::string& programForAnyUser();

StartedProgram startProgram(const Board& board);

// Runs the program over the board as startProgram starts it, to its end.
RunResult runProgram(const Board& board);
// The same with exactly the drive variables given (Z: stays "/" unless set).
RunResult runProgram(const Board& board, const Environment& env);
// The same with arguments and, when given, the drive variables.
RunResult runProgram(const Board& board, const RunOptions& options);
// The same with the board's drives and these arguments.
RunResult runWith(const Board& board, std::vector<std::string> args);

// Lines ended by CR LF, joined: the form every file the program writes has.
std::string crlf(const std::vector<std::string>& lines);

// Event lines with what differs from run to run masked: the seconds of the
// summary ("S seconds") and the fatal report's address ("XXXX:XXXX").
std::string withoutSeconds(const std::string& events);

}  // namespace tagsmith::testing
