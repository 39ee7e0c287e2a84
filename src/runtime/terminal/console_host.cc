#include "runtime/terminal/console_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <string_view>

#include "runtime/console/unseen_display.h"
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

std::unique_ptr<Display> makeDisplay(int fd) {
  if (fd < 0) return std::make_unique<UnseenDisplay>();
  const bool terminal = ::isatty(fd) == 1;
  if (terminal && terminalAddressesCursor(fd)) {
    return std::make_unique<TerminalDisplay>(fd, localeGlyphSet());
  }
  return std::make_unique<RedirectedDisplay>(
      fd, terminal ? std::optional<GlyphSet>(localeGlyphSet()) : std::nullopt);
}

// A process with no controlling terminal (cron, a service) cannot open it.
int openTerminal(ScreenPlace place) {
  if (place != ScreenPlace::terminal) return -1;
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

ConsoleHost::ConsoleHost(ScreenPlace place)
    : terminal_{openTerminal(place)},
      display_(makeDisplay(place == ScreenPlace::standardOutput ? STDOUT_FILENO : terminal_.fd)),
      keyboard_(STDIN_FILENO) {}

ConsoleHost::OwnedDescriptor::~OwnedDescriptor() {
  if (fd >= 0) ::close(fd);
}

}  // namespace tagsmith
