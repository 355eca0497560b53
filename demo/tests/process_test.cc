// SPDX-License-Identifier: MIT
// The programs run as a user runs them, from the build machine, whatever platform they were
// built for: the transcript on pipes, files and terminals, the line read of the last step, the
// failures they report and where, and the environments a parent process can hand them. One
// table of cases (process_cases.h); the program under test is its parameter, and a case runs
// wherever the program under test has what it needs, and is skipped, saying what it lacks,
// where it has not. This file holds what the cases share and runs them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "demo/tests/process_cases.h"
#include "testing/report.h"

namespace itembuf::test_kit {

using namespace std::chrono_literals;

// ---- What the cases share ----

TChildSetup Demo(const TProgramUnderTest& program) {
  TChildSetup setup;
  setup.Program = program.Demo;
  return setup;
}

TChildSetup DemoReadingAPipe(const TProgramUnderTest& program) {
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::Pipe;
  return setup;
}

::testing::AssertionResult WaitsForTheLine(TChild& child, const TProgramUnderTest& program) {
  const std::string out = child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience());
  if (out.size() == BeforeTheLastLineBreak()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wrote " << out.size() << " of the "
                                       << BeforeTheLastLineBreak() << " bytes before the line";
}

::testing::AssertionResult IsPrefixOfTranscript(const std::string& out) {
  if (Transcript().compare(0, out.size(), out) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a prefix of the transcript: " << out;
}

void ExpectCompleteRun(const TChildResult& result) {
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, Transcript());
  EXPECT_EQ(result.Err, "");
}

std::string Frames(const TProgramUnderTest& program, const std::string& file,
                   const TChildResult& result) {
  if (program.Addr2line.empty()) return "";
  return SymbolizedFrames(program.Addr2line, file, ReportAddress(result.Err));
}

// The run ended with the demonstration's report of an I/O error with `message`, after
// `before` bytes of the transcript, at an address inside `function` of the demonstration.
void ExpectDemoReport(const TProgramUnderTest& program, const TChildResult& result,
                      std::string_view message, std::size_t before, std::string_view function,
                      const std::string& file) {
  EXPECT_TRUE(
      IsFatalReport(result, "EInOutError", std::string(message), program.Module("itembuf-demo")));
  EXPECT_EQ(result.Out, Transcript().substr(0, before));
  const std::string frames = Frames(program, file, result);
  if (program.Addr2line.empty()) return;
  EXPECT_NE(frames.find(function), std::string::npos) << frames;
  EXPECT_NE(frames.find(".cc:"), std::string::npos) << "no source line: " << frames;
}

bool GrowsTo(const std::string& path, std::size_t size, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) >= size && !error) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

namespace {

class TProcessCase : public ::testing::Test {
 public:
  explicit TProcessCase(const TCase& c) : FCase(c) {}
  void TestBody() override {
    const TProgramUnderTest& program = ProgramUnderTest();
    if (const std::string lacking = program.Lacking(FCase.Needs); !lacking.empty()) {
      GTEST_SKIP() << "this build's program under test lacks " << lacking;
    }
    FCase.Check(program, program.Platform == TPlatform::Windows ? FCase.OnWindows : FCase.OnLinux);
  }

 private:
  const TCase& FCase;
};

// Every case, registered before main runs; one whose needs the program under test lacks is
// skipped, and says what it lacks.
const bool kRegistered = [] {
  for (const std::span<const TCase> group :
       {TranscriptCases(), FailureCases(), ProgramNameCases(), FatalPathCases()}) {
    for (const TCase& c : group) {
      ::testing::RegisterTest(c.Suite, c.Name, nullptr, nullptr, __FILE__, __LINE__,
                              [&c]() -> ::testing::Test* { return new TProcessCase(c); });
    }
  }
  return true;
}();

}  // namespace

}  // namespace itembuf::test_kit
