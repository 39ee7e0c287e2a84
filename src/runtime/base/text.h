// Text: the program's string value, a run of 0 to 32767 bytes.
//
// Every byte value is allowed, NUL included.  Positions count from 1.  The
// operations below clamp where a shorter or empty result makes sense and
// raise error 5 where it does not (a negative count, a start below 1, a
// join past 32767 bytes).  When memory for a result cannot be had they raise
// error 14.  Texts are values: no operation changes its operands.
//
// The old run time also counted intermediate results and raised error 16
// past twenty of them.  No statement of this program holds more than three
// at once, so that error cannot arise here and no counter is kept for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tagsmith {

class Text {
 public:
  static constexpr int maxLength = 32767;

  Text() = default;
  // Literals of the program's own screen texts and file names, implicit so
  // that a literal reads as the Text it stands for.
  Text(const char* literal);  // NOLINT(google-explicit-constructor)
  // Bytes from outside (a line read from a file).  Raises 5 past maxLength.
  static Text fromBytes(std::string_view bytes);
  // The same as assigning fromBytes, but the text keeps its storage when
  // the bytes fit, so a variable that takes one line after another does
  // not allocate for each.  Left unchanged when it raises.
  void assignBytes(std::string_view bytes);

  // Assignment copies; a copy that cannot get memory raises 14.
  Text(const Text& other);
  Text& operator=(const Text& other);
  Text(Text&&) noexcept = default;
  Text& operator=(Text&&) noexcept = default;

  std::string_view bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }

  // Concatenation; raises 5 when the lengths add up to more than maxLength.
  friend Text operator+(const Text& a, const Text& b);
  // Byte-exact, case-sensitive equality.
  friend bool operator==(const Text& a, const Text& b) { return a.bytes_ == b.bytes_; }

 private:
  explicit Text(std::string&& bytes) : bytes_(std::move(bytes)) {}
  std::string bytes_;
  friend Text midPart(const Text&, int, int);
  friend Text spaces(int);
};

int textLength(const Text& s);
// Position of the first occurrence of f in s, or 0; 0 whenever s is empty.
int findText(const Text& s, const Text& f);
Text leftPart(const Text& s, int n);
Text midPart(const Text& s, int start, int count);
Text spaces(int n);

}  // namespace tagsmith
