// The report a run that gives up ends with, as tests look for it:
// "\r\n<error text> in line 0 of module TAGSMITH at address XXXX:XXXX\r\n".
#pragma once

#include <regex>
#include <string>
#include <string_view>

namespace tagsmith {

namespace fatal_report_detail {

// The whole report of `text`, or of any error text when it is empty.
inline std::string pattern(std::string_view text) {
  std::string quoted;
  for (const char c : text) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  return "\r\n" + (text.empty() ? std::string("[A-Za-z/ -]+") : quoted) +
         " in line 0 of module TAGSMITH at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

}  // namespace fatal_report_detail

// A report anywhere in the output, of `text` ("Path not found") when it is
// given.  Its address is not looked at, so that a report cut short counts
// too: what a run that must not give up may not show.
inline bool hasFatalReport(std::string_view output, std::string_view text = {}) {
  const std::string start = text.empty() ? std::string() : "\r\n" + std::string(text);
  return output.find(start + " in line 0 of module TAGSMITH") != std::string_view::npos;
}

// The output ends with a whole report: of `text` when it is given, else of
// any error.
inline bool endsWithFatalReport(const std::string& output, std::string_view text = {}) {
  return std::regex_search(output, std::regex(fatal_report_detail::pattern(text) + "$"));
}

}  // namespace tagsmith
