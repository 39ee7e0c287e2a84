// Notices: what a run has to tell the sysop beyond its screen.
//
// The screen is the program's for the whole run, so a problem that needs
// naming (a file, a log line, a board busy with another run) is collected
// here and written to standard error, one line each, only after the screen
// has been given back:
//
//   tagsmith: /srv/bbs/files/up/files.bbs: no entry for NEW.ZIP
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tagsmith {

// Bytes from the board (paths, log lines) or from the command line as the
// sysop's terminal may safely show them: printable UTF-8 as it is, and
// every other byte (a control byte, a byte of no well-formed UTF-8
// character) as \xHH, so nothing can act on the terminal or garble it.
std::string escapedForTerminal(std::string_view bytes);

class Notices {
 public:
  // SUBJECT is what the notice concerns, as the sysop finds it (a host
  // path, usually); WHAT says what happened.
  void add(std::string_view subject, std::string_view what);
  // The same, unless that very notice was told already: for what holds of
  // a whole directory or file and would else be told at every upload.
  void addOnce(std::string_view subject, std::string_view what);

  const std::vector<std::string>& lines() const { return lines_; }
  // Every line with its line end, as standard error gets them.
  std::string text() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace tagsmith
