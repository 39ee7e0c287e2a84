#include "job/pass/parse_upload_line.h"

#include "runtime/base/run_error.h"

namespace tagsmith {
namespace {

// The marker the board writes stands between blanks, so that one is taken:
// the first "UL" may lie in a name (PAUL SMITH), which would tag "P" and
// push the rest of the name into the directory.  A line without a marker
// between blanks falls back to its first "UL".
int markerPos(const Text& line) {
  const int blankMarker = findText(line, " UL ");
  return blankMarker > 0 ? blankMarker + 1 : findText(line, "UL");
}

// A comma in the uploader's name must not move the date: the comma in
// front of the date is the first one at or after the "(", where the board
// puts it.  A line without one has no date and is malformed (5); taking the
// date from anywhere else would write a garbage tag into the file list.
int dateCommaPos(const Text& line, int parenPos) {
  const int afterParen = findText(midPart(line, parenPos, textLength(line)), ",");
  if (afterParen == 0) raiseError(ErrorNumber::illegalFunctionCall);
  return parenPos + afterParen - 1;
}

// The board's native Linux build writes Unix paths, so a slash separates
// directories as well as a backslash.
int lastSeparatorPos(const Text& path) {
  for (int pos = textLength(path); pos >= 1; --pos) {
    const Text character = midPart(path, pos, 1);
    if (character == "\\" || character == "/") return pos;
  }
  return 0;
}

}  // namespace

void parseUploadLine(const Text& logLine, UploadRecord& record, Statements& statements,
                     const std::function<void(const Text&)>& echo) {
  statements.statement([&] { record.ulPos = markerPos(logLine); });
  statements.statement([&] { record.uploaderField = midPart(logLine, 1, record.ulPos + 1); });
  statements.statement([&] { record.parenPos = findText(logLine, "("); });
  // Raises 5 when there is no "(" or it stands before the marker.
  statements.statement([&] {
    record.uploadPath =
        midPart(logLine, record.ulPos + 2, record.parenPos - textLength(record.uploaderField) - 1);
  });
  statements.statement([&] { record.commaPos = dateCommaPos(logLine, record.parenPos); });
  statements.statement([&] { record.dateText = midPart(logLine, record.commaPos + 2, 9); });
  // Raises 5 when the field is too short to hold a "UL" after a separator.
  statements.statement([&] {
    record.tagText =
        "Uploader: " + midPart(record.uploaderField, 1, textLength(record.uploaderField) - 3) +
        " on " + record.dateText;
  });
  statements.statement([&] { echo("     " + record.tagText); });

  // The file name is whatever follows the path's last separator, which
  // holds for Unix paths, a dot in a directory, a short or missing
  // extension and an upload in a root directory alike; on a DOS 8.3 path it
  // is the name before and after the dot.  Raises 5 when the path is too
  // short to have its two separators.
  statements.statement(
      [&] { record.filePath = midPart(record.uploadPath, 2, textLength(record.uploadPath) - 2); });
  statements.statement([&] { record.separatorPos = lastSeparatorPos(record.filePath); });
  // Raises 5 when the path has no separator or nothing follows the last one.
  statements.statement([&] {
    if (record.separatorPos == 0 || record.separatorPos == textLength(record.filePath)) {
      raiseError(ErrorNumber::illegalFunctionCall);
    }
    record.fileName =
        midPart(record.filePath, record.separatorPos + 1, textLength(record.filePath));
  });
  statements.statement([&] { echo("     " + record.fileName); });
  statements.statement([&] { record.directory = leftPart(record.filePath, record.separatorPos); });
  statements.statement([&] { echo("     " + record.directory); });
  statements.statement([&] { echo(""); });
}

}  // namespace tagsmith
