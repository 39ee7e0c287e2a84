#include "runtime/terminal/console_host.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <string_view>

#include "runtime/terminal/redirected_display.h"
#include "runtime/terminal/terminal_capabilities.h"
#include "runtime/terminal/terminal_display.h"

namespace tagsmith {
namespace {

// The locale is asked for its codeset and then put back as it was: the rest
// of the program works on bytes and must not start classifying them by the
// operator's locale.
GlyphSet localeGlyphSet() {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  GlyphSet glyphs = GlyphSet::ascii;
  if (std::setlocale(LC_CTYPE, "") != nullptr &&
      std::string_view(::nl_langinfo(CODESET)) == "UTF-8") {
    glyphs = GlyphSet::utf8;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return glyphs;
}

std::unique_ptr<Display> makeDisplay() {
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  if (terminal && terminalAddressesCursor(STDOUT_FILENO)) {
    return std::make_unique<TerminalDisplay>(STDOUT_FILENO, localeGlyphSet());
  }
  return std::make_unique<RedirectedDisplay>(STDOUT_FILENO, terminal);
}

}  // namespace

ConsoleHost::ConsoleHost() : display_(makeDisplay()), keyboard_(STDIN_FILENO) {}

}  // namespace tagsmith
