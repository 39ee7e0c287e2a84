#include "runtime/names/directory_search.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "runtime/base/ascii.h"
#include "runtime/names/host_join.h"
#include "runtime/names/numeric_tail.h"

namespace tagsmith {
namespace {

FoundEntry pickOne(std::vector<HostEntry>& answers, const std::string& directory) {
  FoundEntry found;
  if (answers.size() == 1) {
    found.entry = std::move(answers.front());
    return found;
  }
  // The host hands entries over in its own order; the sysop reads them in
  // byte order.
  std::sort(answers.begin(), answers.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  for (const HostEntry& entry : answers) {
    found.candidates.push_back(joinHost(directory, entry.name));
  }
  return found;
}

}  // namespace

FoundEntry searchDirectory(HostFileSystem& fs, const std::string& directory,
                           const NameComponent& component) {
  const std::optional<NumericTail> tail = NumericTail::of(component.dos);
  const char initial = component.dos.empty() ? '\0' : component.dos.front();
  std::vector<HostEntry> caseBlind;
  std::vector<HostEntry> shortForm;
  const HostResult<void> listed = fs.list(directory, [&](std::string_view name, HostKind kind) {
    if (equalsIgnoringAsciiCase(name, component.spelling)) {
      caseBlind.push_back({std::string(name), kind, std::nullopt});
    } else if (caseBlind.empty() &&
               ((dosInitial(name) == initial && dosComponent(name) == component.dos) ||
                (tail && tail->standsFor(name)))) {
      shortForm.push_back({std::string(name), kind, std::nullopt});
    }
  });
  if (!listed.ok()) return {listed.errnoValue, {}, {}};
  if (!caseBlind.empty()) return pickOne(caseBlind, directory);
  if (!shortForm.empty()) return pickOne(shortForm, directory);
  return {};
}

}  // namespace tagsmith
