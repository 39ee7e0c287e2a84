// A short name of the form DOS emulators show long host names in: letters,
// a "~" and digits, perhaps an extension ("UPLOAD~1", "READ~12.TXT").  The
// digits depend on what else the emulator's directory held, which the
// program cannot know; so such a name stands for every host name whose
// letters begin with its own, and the lookup refuses it where several do.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tagsmith {

class NumericTail {
 public:
  // Nothing when `dos`, a DOS form, is no numeric-tail name.
  [[nodiscard]] static std::optional<NumericTail> of(std::string_view dos);

  // The host name can be shown under this short name: its letters begin
  // with ours, and its extension's are ours.
  [[nodiscard]] bool standsFor(std::string_view hostName) const;

 private:
  NumericTail(std::string letters, std::string extension)
      : letters_(std::move(letters)), extension_(std::move(extension)) {}

  std::string letters_;
  std::string extension_;
};

}  // namespace tagsmith
