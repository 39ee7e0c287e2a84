#include "job/list/file_list_line.h"

#include <string_view>

#include "runtime/base/ascii.h"

namespace tagsmith {
namespace {

Text characterAt(const Text& line, int pos) {
  return midPart(line, pos, 1);
}

// The bracket that closes a counter opened by `opening`; empty when
// `opening` opens no counter.
Text closingBracket(const Text& opening) {
  if (opening == "[") return "]";
  if (opening == "(") return ")";
  if (opening == "<") return ">";
  return "";
}

bool isCounterFill(const Text& character) {
  return !character.empty() && findText(" 0123456789", character) > 0;
}

// Where the description begins when a counter may start at `pos`.  A
// bracket group directly followed by anything but a blank or the line end
// is taken as description text, not as a counter, so that none of it is
// dropped.
int afterCounter(const Text& line, int pos) {
  const Text closing = closingBracket(characterAt(line, pos));
  if (closing.empty()) return pos;
  int end = pos + 1;
  while (isCounterFill(characterAt(line, end))) ++end;
  if (characterAt(line, end) != closing) return pos;
  const Text next = characterAt(line, end + 1);
  if (next.empty()) return end + 1;
  return next == " " ? end + 2 : pos;
}

Text descriptionOf(const Text& line, const Text& fileName) {
  int pos = textLength(fileName) + 1;
  while (characterAt(line, pos) == " ") ++pos;
  return midPart(line, afterCounter(line, pos), textLength(line));
}

constexpr std::string_view tagOpening = "Uploader: ";
// The longest date a tag ends with: the nine characters cut from the log.
constexpr std::size_t longestDate = 9;

// One tag as the rewrite writes it: "Uploader: ", the name, " on " and a
// date of at most nine characters.
bool isOneTag(std::string_view text) {
  const std::size_t on = text.rfind(" on ");
  return text.starts_with(tagOpening) && on != std::string_view::npos &&
         on >= tagOpening.size() - 1 && text.size() - (on + 4) <= longestDate;
}

// Every upload of a file puts its tag in front of those of the uploads
// before it, so a description may begin with a run of tags, a blank after
// each.  The record's tag may stand anywhere in that run: a pass redone
// after it was cut short meets the earlier upload's tag behind the later
// one's.  The run ends at the first text that is not a tag.
bool runOfTagsHolds(std::string_view description, std::string_view tag) {
  constexpr std::string_view nextTag = " Uploader: ";
  while (description.starts_with(tagOpening)) {
    if (description.starts_with(tag) &&
        (description.size() == tag.size() || description[tag.size()] == ' ')) {
      return true;
    }
    const std::size_t next = description.find(nextTag, tagOpening.size());
    if (next == std::string_view::npos || !isOneTag(description.substr(0, next))) return false;
    description.remove_prefix(next + 1);
  }
  return false;
}

}  // namespace

// Most lines of a list (continuation lines, other entries) differ from the
// name in their first byte, folded, which is looked at before the rest.
bool namesFile(const Text& line, const Text& fileName) {
  const std::string_view bytes = line.bytes();
  const std::string_view name = fileName.bytes();
  if (name.empty() || bytes.size() < name.size()) return false;
  if (asciiUpper(bytes.front()) != asciiUpper(name.front())) return false;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (asciiUpper(bytes[i]) != asciiUpper(name[i])) return false;
  }
  return bytes.size() == name.size() || bytes[name.size()] == ' ' || bytes[name.size()] == '\t';
}

// Only the name, its blanks and a counter are replaced, and the whole
// description follows the tag: a fixed column or length would cut a
// description on every layout but one, and the tail of a long line.
Text taggedLine(const Text& line, const UploadRecord& record) {
  const Text description = descriptionOf(line, record.fileName);
  if (runOfTagsHolds(description.bytes(), record.tagText.bytes())) return line;
  // A name of 13 characters or more, which only a path from outside DOS
  // can give, still gets one blank so that it stays a word of its own.
  const int padding = textLength(record.fileName) < 13 ? 13 - textLength(record.fileName) : 1;
  const Text ownName = leftPart(line, textLength(record.fileName));
  const Text newHead = ownName + spaces(padding) + "[   0] " + record.tagText;
  return newHead + " " + description;
}

}  // namespace tagsmith
