// What a fatal failure's report on standard error looks like, for the process tests. Test-only.
#pragma once

#include <regex>
#include <string>

namespace itembuf::testing {

// The whole report of a failure of `kind` with `message` (which must already end with its
// full stop), in `module`, at any address. `message` is a regular expression.
inline std::regex ReportPattern(const std::string& kind, const std::string& message,
                                const std::string& module = "itembuf-demo") {
  return std::regex("Exception " + kind + " in module " + module + " at [0-9A-F]{8}\\.\r\n" +
                    message + "\r\n\r\n");
}

// The address a report gives, as written ("0000229C"); empty when there is none.
inline std::string ReportAddress(const std::string& report) {
  std::smatch match;
  if (!std::regex_search(report, match, std::regex(" at ([0-9A-F]{8})\\.\r\n"))) return "";
  return match[1];
}

}  // namespace itembuf::testing
