// SPDX-License-Identifier: MIT
// The demonstration under an exhausted heap at every allocation of its script, and under a
// standard input far larger than memory.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "demo/tests/demo_runs.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf {
namespace {

using namespace std::chrono_literals;
using test_kit::TChild;
using test_kit::TChildResult;
using test_kit::TChildSetup;
using test_kit::THandle;

using test_kit::Demo;

TEST(DemoAllocationSweep, EveryFailedAllocationIsReportedAsOutOfMemory) {
  const std::string transcript = test_kit::RunChild(Demo()).Out;
  ASSERT_EQ(transcript.size(), 164u);
  int swept = 0;
  for (int k = 1; k < 1000; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    TChildSetup setup = Demo(FAULTY_DEMO_PATH);
    setup.Env = {"ITEMBUF_FAIL_ALLOCATION=" + std::to_string(k)};
    const TChildResult result = test_kit::RunChild(setup);
    ASSERT_EQ(result.Signal, 0);
    if (result.Status == 0) {
      EXPECT_EQ(result.Out, transcript);
      EXPECT_EQ(result.Err, "");
      break;
    }
    ++swept;
    // In the sanitizer build a leak adds its own report to stderr, which must hold this alone.
    ASSERT_TRUE(
        test_kit::IsFatalReport(result, "EOutOfMemory", "Out of memory\\.", "itembuf-demo-faulty"));
    EXPECT_EQ(transcript.compare(0, result.Out.size(), result.Out), 0)
        << "stdout is not a prefix of the transcript: " << result.Out;
  }
  std::cout << "swept " << swept << " allocation failure points\n";
  ::testing::Test::RecordProperty("swept", swept);
  EXPECT_GT(swept, 0);
}

TEST(DemoHugeInput, ALineOfHundredsOfMegabytesIsReadInSmallFixedMemory) {
#ifdef ITEMBUF_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory hides the program's";
#endif
  TChildSetup setup = Demo();
  setup.Stdin = THandle::Pipe;
  TChild child(setup);
  ASSERT_EQ(child.ReadStdoutUntil(162, 10s).size(), 162u);
  constexpr std::size_t kTotal = std::size_t{256} << 20;
  const std::string chunk(std::size_t{1} << 20, 'x');
  for (std::size_t sent = 0; sent < kTotal; sent += chunk.size()) child.WriteStdin(chunk);
  EXPECT_TRUE(child.Running()) << "the line ended before its line feed";
  const TChildResult result = child.Wait();  // end of input ends the line
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out.size(), 164u);
  std::cout << "peak resident memory after 256 MiB of input: " << result.MaxRssKiB << " KiB\n";
  EXPECT_LT(result.MaxRssKiB, 16 * 1024);
}

}  // namespace
}  // namespace itembuf
