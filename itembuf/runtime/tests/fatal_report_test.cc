// The fatal path as a process: pending output first, then the report on standard error, byte
// for byte, then exit status 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "testing/process.h"

namespace itembuf {
namespace {

using testing::EHandle;
using testing::RunChild;
using testing::TChildResult;
using testing::TChildSetup;

constexpr const char* kProgram = RAISE_FAILURE_PATH;

TChildSetup Raising(const char* kind) {
  TChildSetup setup;
  setup.Program = kProgram;
  setup.Args = {kind};
  return setup;
}

// The report's address, after checking that everything around it is exactly as expected.
std::string ReportAddress(const TChildResult& result, const std::string& kind,
                          const std::string& message) {
  const std::regex layout("Exception " + kind +
                          " in module itembuf_raise_failure at ([0-9A-F]{8})\\.\r\n" + message +
                          "\r\n\r\n");
  std::smatch match;
  EXPECT_TRUE(std::regex_match(result.Err, match, layout)) << "stderr: " << result.Err;
  return match.size() > 1 ? match[1].str() : "";
}

std::string SourceOf(const std::string& address) {
  const std::string command = "addr2line -i -e " + std::string(kProgram) + " 0x" + address;
  std::string lines;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) lines += chunk;
    ::pclose(pipe);
  }
  return lines;
}

TEST(FatalReport, EachKindIsReportedAfterThePendingOutput) {
  const struct {
    const char* argument;
    const char* kind;
    const char* message;
  } cases[] = {
      {"io", "EInOutError", "File access denied\\."},
      {"memory", "EOutOfMemory", "Out of memory\\."},
      {"bad_alloc", "EOutOfMemory", "Out of memory\\."},
      {"abstract", "EAbstractError", "Abstract Error\\."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const TChildResult result = RunChild(Raising(c.argument));
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Out, "pending");
    const std::string address = ReportAddress(result, c.kind, c.message);
    // The address names the raising line of the program, where it is known.
    if (std::string(c.argument) != "bad_alloc") {
      EXPECT_NE(SourceOf(address).find("raise_failure.cc"), std::string::npos)
          << "addr2line: " << SourceOf(address);
    }
  }
}

TEST(FatalReport, AnExhaustedHeapIsStillReported) {
#ifdef ITEMBUF_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator cannot run under an address-space cap";
#endif
  const TChildResult result = RunChild(Raising("exhaust"));
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, "pending");
  ReportAddress(result, "EOutOfMemory", "Out of memory\\.");
}

TEST(FatalReport, ACompleteRunWritesNoReport) {
  const TChildResult result = RunChild(Raising("line"));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, "pending\r\n");
  EXPECT_EQ(result.Err, "");
}

TEST(FatalReport, PendingOutputReachesARegularFileBeforeTheReport) {
  testing::TTempPath out("out.txt");
  TChildSetup setup = Raising("io");
  setup.Stdout = EHandle::Path;
  setup.StdoutPath = out.Path();
  const TChildResult result = RunChild(setup);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(testing::ReadFile(out.Path()), "pending");
  ReportAddress(result, "EInOutError", "File access denied\\.");
}

TEST(FatalReport, UnwritableStandardOutputIsReportedWithItsCode) {
  const struct {
    const char* name;
    EHandle out;
    const char* path;
    const char* argument;
    const char* message;
  } cases[] = {
      {"closed", EHandle::Closed, "", "line", "I/O error 105\\."},
      {"full device", EHandle::Path, "/dev/full", "line", "I/O error 28\\."},
      // The handler's own write-out fails, and its failure replaces the first one.
      {"full device, late", EHandle::Path, "/dev/full", "abstract", "I/O error 28\\."},
      {"broken pipe", EHandle::BrokenPipe, "", "line", "I/O error 32\\."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChildSetup setup = Raising(c.argument);
    setup.Stdout = c.out;
    setup.StdoutPath = c.path;
    const TChildResult result = RunChild(setup);
    EXPECT_EQ(result.Signal, 0);
    EXPECT_EQ(result.Status, 1);
    ReportAddress(result, "EInOutError", c.message);
  }
}

}  // namespace
}  // namespace itembuf
