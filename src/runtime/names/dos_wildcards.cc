#include "runtime/names/dos_wildcards.h"

#include <algorithm>

namespace tagsmith {
namespace {

// The eleven characters DOS compares: the name padded to eight, the
// extension to three, what a "*" leaves of its field filled with "?".
std::string fieldForm(std::string_view dosName) {
  const std::size_t dot = dosName.find('.');
  const auto field = [](std::string_view part, std::size_t width) {
    std::string out;
    for (const char c : part) {
      if (out.size() == width) break;
      if (c == '*') {
        out.resize(width, '?');
        break;
      }
      out += c;
    }
    out.resize(width, ' ');
    return out;
  };
  return field(dosName.substr(0, dot), 8) +
         field(dot == std::string_view::npos ? "" : dosName.substr(dot + 1), 3);
}

}  // namespace

bool hasWildcard(std::string_view name) {
  // find_first_of searches its set once per byte of the name.
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; });
}

WildcardPattern::WildcardPattern(std::string_view dosPattern) : fields_(fieldForm(dosPattern)) {}

bool WildcardPattern::matches(std::string_view dosName) const {
  const std::string nameFields = fieldForm(dosName);
  for (std::size_t i = 0; i < nameFields.size(); ++i) {
    if (fields_[i] != '?' && fields_[i] != nameFields[i]) return false;
  }
  return true;
}

}  // namespace tagsmith
