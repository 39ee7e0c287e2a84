#include "tmux_session.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace tagsmith {
namespace {

// Closes the quotes, adds an escaped quote and reopens them, so it's becomes 'it'\''s' and the
// shell sees one unchanged word.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

std::string runShell(const std::string& command) {
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string out;
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
    out.append(buffer.data(), got);
  }
  ::pclose(pipe);
  return out;
}

void applySgr(const std::string& parameters, PaneCell& pen) {
  std::vector<int> codes;
  std::size_t at = 0;
  // The <= gives an empty parameter its code 0: "" yields {0}, so a bare ESC[m resets the pen, and
  // "1;" yields {1, 0}.
  while (at <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', at), parameters.size());
    codes.push_back(end > at ? std::stoi(parameters.substr(at, end - at)) : 0);
    at = end + 1;
  }
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      pen = PaneCell{};
    } else if (code == 5) {
      pen.blink = true;
    } else if (code == 25) {
      pen.blink = false;
    } else if (code >= 30 && code <= 37) {
      pen.foreground = code - 30;
    } else if (code >= 90 && code <= 97) {
      pen.foreground = code - 90 + 8;
    } else if (code == 39) {
      pen.foreground = -1;
    } else if (code >= 40 && code <= 47) {
      pen.background = code - 40;
    } else if (code >= 100 && code <= 107) {
      pen.background = code - 100 + 8;
    } else if (code == 49) {
      pen.background = -1;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
      // Steps over the two arguments. In 38;5;12 the foreground becomes 12; without the skip, the
      // 5 would then be read as blink.
      i += 2;
    }
  }
}

std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

bool TmuxSession::available() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& command) {
  static int sessions = 0;
  // The process id keeps parallel test processes apart, the counter keeps sessions within one
  // process apart.
  socket_ = "tagsmith-console-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions);
  // A test run from inside tmux must not talk to the operator's server.
  ::unsetenv("TMUX");
  tmux("new-session -d -s probe -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " " + quoted(command));
  // Asked for now because the destructor needs the path after the server that could report it is
  // gone.
  socketPath_ = query("#{socket_path}");
}

// The server leaves its socket file behind when it is killed.
TmuxSession::~TmuxSession() {
  // A destructor may not throw: when tmux cannot even be started, there is
  // no server to stop, and the socket below is all that is left.
  try {
    tmux("kill-server");
  } catch (const std::runtime_error&) {
  }
  if (!socketPath_.empty()) ::unlink(socketPath_.c_str());
}

PaneGrid TmuxSession::capture(int columns, int rows) {
  const std::string raw = tmux("capture-pane -p -e -N -t probe");
  PaneGrid grid(static_cast<std::size_t>(rows),
                std::vector<PaneCell>(static_cast<std::size_t>(columns)));
  // Lives outside the loop and is not reset at a newline, so colours carry over from row to row
  // until a code changes them.
  PaneCell pen;
  std::size_t row = 0;
  std::size_t column = 0;
  for (std::size_t at = 0; at < raw.size() && row < grid.size();) {
    const auto byte = static_cast<unsigned char>(raw[at]);
    if (byte == '\n') {
      ++row;
      column = 0;
      ++at;
    } else if (byte == 0x1b && at + 1 < raw.size() && raw[at + 1] == '[') {
      const std::size_t final =
          raw.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", at + 2);
      // A sequence cut off before its final letter ends the parse; cells not reached stay default
      // blanks.
      if (final == std::string::npos) break;
      if (raw[final] == 'm') applySgr(raw.substr(at + 2, final - at - 2), pen);
      at = final + 1;
    } else {
      const std::size_t length = utf8Length(byte);
      // Glyphs past the requested width are dropped, but the column still advances until the next
      // newline.
      if (column < grid[row].size()) {
        PaneCell cell = pen;
        cell.glyph = raw.substr(at, length);
        grid[row][column] = cell;
      }
      ++column;
      at += length;
    }
  }
  return grid;
}

std::string TmuxSession::text() {
  return tmux("capture-pane -p -t probe");
}

void TmuxSession::sendKeys(const std::string& literal) {
  // With -l tmux types the text as it stands: "Enter" arrives as five letters, not as the key.
  tmux("send-keys -t probe -l " + quoted(literal));
}

void TmuxSession::resize(int columns, int rows) {
  tmux("resize-window -t probe -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxSession::copyOutputTo(const std::string& path) {
  // Quoted twice because two shells read it: the inner quotes protect the path in the shell tmux
  // starts, the outer ones keep the whole cat command one argument here.
  tmux("pipe-pane -t probe " + quoted("cat >> " + quoted(path)));
}

std::string TmuxSession::query(const std::string& format) {
  std::string out = tmux("display-message -p -t probe " + quoted(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string TmuxSession::tmux(const std::string& arguments) {
  // The empty configuration keeps the user's own tmux settings from changing what tests see.
  return runShell("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null");
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, so a condition met during the final sleep still counts, and a zero timeout
  // still checks once.
  return done();
}

}  // namespace tagsmith
