// TmuxSession: one command running in a detached tmux pane of a chosen
// size, on a socket of its own that goes away with the object.
//
// The terminal tests read the pane back with capture-pane (glyphs and
// colours, cell by cell), type into it with send-keys and resize it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tagsmith {

// One cell of the pane as tmux shows it.  Colours are ANSI numbers 0 to 15,
// -1 for the terminal's default.
struct PaneCell {
  std::string glyph = " ";
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool operator==(const PaneCell&) const = default;
};

using PaneGrid = std::vector<std::vector<PaneCell>>;

class TmuxSession {
 public:
  static bool available();

  TmuxSession(int columns, int rows, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // capture-pane -p -e -N, parsed into rows of cells.
  PaneGrid capture(int columns, int rows);
  std::string text();
  void sendKeys(const std::string& literal);
  void resize(int columns, int rows);
  // Every byte the pane's program writes from now on is also added to the
  // file at `path`, as it was written: escape sequences are not taken out.
  void copyOutputTo(const std::string& path);
  // display-message -p with a format such as "#{cursor_x}".
  std::string query(const std::string& format);

 private:
  std::string tmux(const std::string& arguments);

  std::string socket_;
  std::string socketPath_;
};

// Polls `done` every 20 ms until it holds or `timeout` passes.
bool waitFor(const std::function<bool()>& done,
             std::chrono::seconds timeout = std::chrono::seconds(30));

}  // namespace tagsmith
