#include "runtime/names/unknown_settings.h"

#include <algorithm>
#include <set>
#include <vector>

#include "runtime/base/ascii.h"

namespace tagsmith {
namespace {

constexpr std::string_view prefix = "TAGSMITH_";
constexpr std::string_view drivePrefix = "TAGSMITH_DRIVE_";

bool isDriveSetting(std::string_view name) {
  return name.size() == drivePrefix.size() + 1 && name.starts_with(drivePrefix) &&
         name.back() >= 'A' && name.back() <= 'Z';
}

// Edits from one name to the other; a change of case alone counts as a
// tenth of one, so the variable typed in the wrong case is nearest to the
// one meant.  In tenths.
int distance(std::string_view from, std::string_view to) {
  std::vector<int> previous(to.size() + 1);
  std::vector<int> current(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j) previous[j] = static_cast<int>(j) * 10;
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = static_cast<int>(i) * 10;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const char a = from[i - 1];
      const char b = to[j - 1];
      const int change = a == b ? 0 : asciiUpper(a) == asciiUpper(b) ? 1 : 10;
      current[j] = std::min({previous[j] + 10, current[j - 1] + 10, previous[j - 1] + change});
    }
    std::swap(previous, current);
  }
  return previous[to.size()];
}

}  // namespace

std::string nearestSettingName(std::string_view name) {
  std::string nearest;
  int best = -1;
  bool tied = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string known = std::string(drivePrefix) + letter;
    const int away = distance(name, known);
    if (best < 0 || away < best) {
      best = away;
      nearest = known;
      tied = false;
    } else if (away == best) {
      tied = true;
    }
  }
  return tied ? std::string(drivePrefix) + "<LETTER>" : nearest;
}

void noteUnknownSettings(const char* const* environment, Notices& notices) {
  std::set<std::string_view> named;
  for (const char* const* entry = environment; *entry != nullptr; ++entry) {
    const std::string_view setting = *entry;
    const std::string_view name = setting.substr(0, setting.find('='));
    if (!name.starts_with(prefix) || isDriveSetting(name)) continue;
    if (!named.insert(name).second) continue;
    notices.add(name, "no setting of this program, ignored; did you mean " +
                          nearestSettingName(name) + "?");
  }
}

}  // namespace tagsmith
