// DOS wildcards, "*" and "?", as DOS matches them: field by field, the
// name part padded to eight and the extension to three.  "*" fills the
// rest of its field with "?", and "?" matches the padding too, so "A?"
// finds A and AB, and "*" alone only names without an extension.  A host
// glob matches neither way, so the lookup has its own.
#pragma once

#include <string>
#include <string_view>

namespace tagsmith {

[[nodiscard]] bool hasWildcard(std::string_view name);

class WildcardPattern {
 public:
  // `dosPattern` is a DOS name that may hold wildcards ("FILES.?A?").
  explicit WildcardPattern(std::string_view dosPattern);

  // `dosName` is a DOS form (dosComponent) of a name.
  [[nodiscard]] bool matches(std::string_view dosName) const;

 private:
  std::string fields_;
};

}  // namespace tagsmith
