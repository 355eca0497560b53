// SPDX-License-Identifier: MIT
// Each failed check names its own statement, as addr2line resolves the report's address.
#include <gtest/gtest.h>

#include <string>

#include "demo/tests/demo_runs.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf {
namespace {

using namespace test_kit;

// Makes the demo fail at a known check, takes the address from its report and has NamedStatement
// turn it into source text, which is searched for the expected calls. The lookup needs the module
// that holds the failing check: PRINT_MODULE_PATH for the print, DEMO_PATH for the line read.
constexpr std::size_t kTranscriptSize = 164;

TEST(DemoReportAddress, AClosedStdoutNamesTheFirstWriteOfThePrint) {
  TChildSetup setup = Demo();
  setup.Stdout = THandle::Closed;
  const std::string report = RunChild(setup).Err;
  const std::string statement =
      test_kit::NamedStatement(PRINT_MODULE_PATH, test_kit::ReportAddress(report));
  EXPECT_NE(statement.find("TBuffer"), std::string::npos) << statement;
  EXPECT_NE(statement.find("WriteStr(\"(\")"), std::string::npos) << statement;
  EXPECT_NE(statement.find("CheckIO()"), std::string::npos) << statement;
}

TEST(DemoReportAddress, AnUnreadableStdinNamesTheLineRead) {
  TChildSetup setup = Demo();
  setup.StdinPath = "/";  // a folder: read(2) fails with EISDIR
  const TChildResult result = RunChild(setup);
  // A full transcript shows that the run got as far as the read, so the address cannot come from
  // an earlier write's check.
  ASSERT_EQ(result.Out.size(), kTranscriptSize);
  const std::string statement =
      test_kit::NamedStatement(DEMO_PATH, test_kit::ReportAddress(result.Err));
  EXPECT_NE(statement.find("ReadLn()"), std::string::npos) << statement;
  EXPECT_NE(statement.find("CheckIO()"), std::string::npos) << statement;
}

TEST(DemoReportAddress, EachCheckHasItsOwnAddress) {
  TChildSetup closedStdout = Demo();
  closedStdout.Stdout = THandle::Closed;
  TChildSetup unreadableStdin = Demo();
  unreadableStdin.StdinPath = "/";
  // An address taken inside the shared CheckIO would name the same place for both failures.
  EXPECT_NE(test_kit::ReportAddress(RunChild(closedStdout).Err),
            test_kit::ReportAddress(RunChild(unreadableStdin).Err));
}

}  // namespace
}  // namespace itembuf
