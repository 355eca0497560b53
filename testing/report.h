// SPDX-License-Identifier: MIT
// What a fatal failure's report on standard error looks like, and what its address names, for
// the process tests. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "testing/process.h"

namespace itembuf::test_kit {

// The whole report of a failure of `kind` with `message` (a regular expression, with its full
// stop), in `module`, at any address.
inline std::regex ReportPattern(const std::string& kind, const std::string& message,
                                const std::string& module = "itembuf-demo") {
  return std::regex("Exception " + kind + " in module " + module + " at [0-9A-F]{8}\\.\r\n" +
                    message + "\r\n\r\n");
}

// Whether `err` is exactly that report.
inline ::testing::AssertionResult IsReport(const std::string& err, const std::string& kind,
                                           const std::string& message,
                                           const std::string& module = "itembuf-demo") {
  if (std::regex_match(err, ReportPattern(kind, message, module))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "stderr: " << err;
}

// Whether `result` is a fatal end: exit status 1, no signal, and `err` exactly that report.
inline ::testing::AssertionResult IsFatalReport(const TChildResult& result, const std::string& kind,
                                                const std::string& message,
                                                const std::string& module = "itembuf-demo") {
  if (result.Signal != 0)
    return ::testing::AssertionFailure() << "killed by signal " << result.Signal;
  if (result.Status != 1) return ::testing::AssertionFailure() << "exit status " << result.Status;
  return IsReport(result.Err, kind, message, module);
}

// The address a report gives, as written ("0000229C"); empty when there is none.
inline std::string ReportAddress(const std::string& report) {
  std::smatch match;
  if (!std::regex_search(report, match, std::regex(" at ([0-9A-F]{8})\\.\r\n"))) return "";
  return match[1];
}

// What `addr2line -f -i -C -e file 0xADDRESS` prints: function and file:line, innermost first.
std::string SymbolizedFrames(const std::string& addr2line, const std::string& file,
                             const std::string& address);

// The statement the address names: the innermost frame that is not the check itself, as its
// function, the source line before it and the line itself; the raw frames when there is none.
std::string NamedStatement(const std::string& addr2line, const std::string& file,
                           const std::string& address);

}  // namespace itembuf::test_kit
