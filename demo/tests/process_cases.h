// SPDX-License-Identifier: MIT
// The process tests' cases: one table, in a file for each group of suites, with the program
// under test as its parameter (program_under_test.h). A case says what it needs beyond a program
// started with pipes and files, what it checks, and where the platforms differ, the message of
// the report it expects on each (a regular expression, with its full stop). process_test.cc
// registers every case and runs it against the program under test, or skips it with what that
// program lacks. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "demo/tests/program_under_test.h"
#include "testing/process.h"

namespace itembuf::test_kit {

struct TCase {
  const char* Suite;
  const char* Name;
  unsigned Needs;
  void (*Check)(const TProgramUnderTest&, std::string_view expected);
  std::string_view OnLinux = {};
  std::string_view OnWindows = {};
};

// Each group's rows.
std::span<const TCase> TranscriptCases();   // Transcript, LineRead
std::span<const TCase> FailureCases();      // Failure, Resources, NonBlocking
std::span<const TCase> ProgramNameCases();  // ProgramName
std::span<const TCase> FatalPathCases();    // FatalPath, AtExit

// ---- What the cases share

// The demonstration, as the case starts it; and reading its standard input from a pipe.
TChildSetup Demo(const TProgramUnderTest& program);
TChildSetup DemoReadingAPipe(const TProgramUnderTest& program);
// Whether the running demonstration wrote its transcript up to the last line break, which
// waits for the line it reads on a pipe or a file.
::testing::AssertionResult WaitsForTheLine(TChild& child, const TProgramUnderTest& program);
::testing::AssertionResult IsPrefixOfTranscript(const std::string& out);
// Status 0, no signal, the whole transcript and nothing on standard error.
void ExpectCompleteRun(const TChildResult& result);
// The functions the report's address names, innermost first, as addr2line gives them; empty
// when the build machine has no addr2line for the platform's files.
std::string Frames(const TProgramUnderTest& program, const std::string& file,
                   const TChildResult& result);
// A report of EInOutError with `message` after the first `before` bytes of the transcript,
// whose address names `function` in `file` with a source line.
void ExpectDemoReport(const TProgramUnderTest& program, const TChildResult& result,
                      std::string_view message, std::size_t before, std::string_view function,
                      const std::string& file);
// Waits until `path` holds `size` bytes; whether it came to.
bool GrowsTo(const std::string& path, std::size_t size, std::chrono::milliseconds patience);

}  // namespace itembuf::test_kit
