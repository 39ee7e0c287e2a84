// Fuzz target: the upload-line parser over any line the board's log could
// hold.  A line either parses into a record whose parts fit together, or
// raises error 5; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "job/pass/parse_upload_line.h"
#include "runtime/base/run_error.h"
#include "testing/direct_statements.h"

namespace {

bool endsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

void check(const tagsmith::Text& line) {
  tagsmith::UploadRecord record;
  tagsmith::DirectStatements statements;
  int echoes = 0;
  try {
    tagsmith::parseUploadLine(line, record, statements, [&](const tagsmith::Text&) { ++echoes; });
  } catch (const tagsmith::RunError& error) {
    if (error.number != tagsmith::ErrorNumber::illegalFunctionCall) __builtin_trap();
    return;
  }
  const std::string_view bytes = line.bytes();
  const std::string_view filePath = record.filePath.bytes();
  const std::string_view directory = record.directory.bytes();
  const std::string_view fileName = record.fileName.bytes();
  if (echoes != 4) __builtin_trap();
  if (!record.tagText.bytes().starts_with("Uploader: ")) __builtin_trap();
  if (bytes.find(filePath) == std::string_view::npos) __builtin_trap();
  if (std::string(directory) + std::string(fileName) != filePath) __builtin_trap();
  if (!endsWithSeparator(directory) || fileName.empty()) __builtin_trap();
  if (fileName.find_first_of("\\/") != std::string_view::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A line read from the log is at most 32766 bytes.
  if (bytes.size() > tagsmith::Text::maxLength - 1) return 0;
  check(tagsmith::Text::fromBytes(bytes));
  return 0;
}
