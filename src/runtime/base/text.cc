/*
 * Builds, cuts, joins and searches byte strings, raising error 5 for a bad length, count or start
 * and error 14 when memory runs out. The range tests come before the allocation they guard, so a
 * refused call builds nothing. New results are made inside guarded, while assignBytes and the copy
 * constructor catch the failed allocation themselves because they fill a member in place.
 */
#include "runtime/base/text.h"

#include <new>

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

// Every allocation of a text result goes through here, so running out of
// memory becomes the program's own error 14 instead of escaping as
// std::bad_alloc.
template <typename Build>
Text guarded(Build build) {
  try {
    return build();
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::outOfStringSpace);
  }
}

}  // namespace

Text::Text(const char* literal) : bytes_(literal) {}

Text Text::fromBytes(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(maxLength))
    raiseError(ErrorNumber::illegalFunctionCall);
  return guarded([&] { return Text(std::string(bytes)); });
}

void Text::assignBytes(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(maxLength))
    raiseError(ErrorNumber::illegalFunctionCall);
  try {
    bytes_.assign(bytes);
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::outOfStringSpace);
  }
}

Text::Text(const Text& other) {
  try {
    bytes_ = other.bytes_;
  } catch (const std::bad_alloc&) {
    raiseError(ErrorNumber::outOfStringSpace);
  }
}

Text& Text::operator=(const Text& other) {
  // The copy is finished before it is moved in, so an error 14 leaves this text as it was.
  if (this != &other) *this = Text(other);
  return *this;
}

Text operator+(const Text& a, const Text& b) {
  if (a.bytes_.size() + b.bytes_.size() > static_cast<std::size_t>(Text::maxLength)) {
    raiseError(ErrorNumber::illegalFunctionCall);
  }
  return guarded([&] {
    std::string joined;
    joined.reserve(a.bytes_.size() + b.bytes_.size());
    joined.append(a.bytes_).append(b.bytes_);
    return Text(std::move(joined));
  });
}

int textLength(const Text& s) {
  return static_cast<int>(s.bytes().size());
}

int findText(const Text& s, const Text& f) {
  // This test must come before the next one: an empty f in an empty s gives 0, not 1.
  if (s.empty()) return 0;
  if (f.empty()) return 1;
  const auto at = s.bytes().find(f.bytes());
  // find counts from 0, so "UL" in "PAUL UL x" is found at 2 and reported as 3.
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

Text leftPart(const Text& s, int n) {
  if (n < 0) raiseError(ErrorNumber::illegalFunctionCall);
  return midPart(s, 1, n);
}

Text midPart(const Text& s, int start, int count) {
  // The count is tested before the start: midPart(s, 0, -1) is a bad count.
  if (count < 0) raiseError(ErrorNumber::illegalFunctionCall);
  if (start < 1) raiseError(ErrorNumber::illegalFunctionCall);
  // substr throws std::out_of_range for an offset past the end, so such a start is answered here.
  // substr itself cuts an overlong count: midPart("ABC", 2, 9) takes offset 1 and gets "BC".
  if (start > textLength(s)) return Text();
  return guarded([&] {
    return Text(std::string(
        s.bytes().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count))));
  });
}

Text spaces(int n) {
  if (n < 0) raiseError(ErrorNumber::illegalFunctionCall);
  return guarded([&] { return Text(std::string(static_cast<std::size_t>(n), ' ')); });
}

}  // namespace tagsmith
