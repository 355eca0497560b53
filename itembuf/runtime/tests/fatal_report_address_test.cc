// SPDX-License-Identifier: MIT
// The report's address names the raising line of the program, as addr2line resolves it.
#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"
#include "testing/report.h"

namespace itembuf {
namespace {

constexpr const char* kProgram = RAISE_FAILURE_PATH;

TEST(FatalReportAddress, NamesTheRaisingLineOfTheProgram) {
  // Not for what the program threw itself: that failure has no address.
  for (const char* kind : {"io", "memory", "abstract"}) {
    SCOPED_TRACE(kind);
    test_kit::TChildSetup setup;
    setup.Program = kProgram;
    setup.Args = {kind};
    const std::string address = test_kit::ReportAddress(test_kit::RunChild(setup).Err);
    const std::string source = test_kit::SymbolizedFrames(kProgram, address);
    EXPECT_NE(source.find("raise_failure.cc"), std::string::npos) << "addr2line: " << source;
  }
}

}  // namespace
}  // namespace itembuf
