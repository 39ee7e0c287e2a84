#include "runtime/names/numeric_tail.h"

#include "runtime/base/ascii.h"

namespace tagsmith {
namespace {

// What a numeric-tail name keeps of a host name: upper case, with blanks,
// dots and the characters DOS refuses left out.
std::string tailLetters(std::string_view text) {
  std::string out;
  for (const char c : asciiUpper(text)) {
    const bool refused = static_cast<unsigned char>(c) < 0x20 ||
                         std::string_view("\"+,:;<=>[]|*?\\/ .").find(c) != std::string_view::npos;
    if (!refused) out += c;
  }
  return out;
}

}  // namespace

std::optional<NumericTail> NumericTail::of(std::string_view dos) {
  const std::size_t dot = dos.find('.');
  const std::string_view name = dos.substr(0, dot);
  const std::size_t tilde = name.rfind('~');
  if (tilde == std::string_view::npos || tilde == 0 || tilde + 1 == name.size()) return {};
  if (name.find_first_not_of("0123456789", tilde + 1) != std::string_view::npos) return {};
  return NumericTail(std::string(name.substr(0, tilde)),
                     dot == std::string_view::npos ? "" : std::string(dos.substr(dot + 1)));
}

bool NumericTail::standsFor(std::string_view hostName) const {
  if (hostName.empty() || hostName.front() == '.') return false;
  const std::size_t dot = hostName.rfind('.');
  const std::string base = tailLetters(hostName.substr(0, dot));
  const std::string ext =
      dot == std::string_view::npos ? "" : tailLetters(hostName.substr(dot + 1)).substr(0, 3);
  return base.starts_with(letters_) && ext == extension_;
}

}  // namespace tagsmith
