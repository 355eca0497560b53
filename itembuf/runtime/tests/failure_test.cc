// SPDX-License-Identifier: MIT
#include "itembuf/runtime/failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/io_error.h"
#include "testing/io_messages.h"

namespace itembuf {
namespace {

TEST(FailureMessages, IOErrorsAreNamedByTheirCode) {
  for (int code : {2, 3, 4, 5, 100, 101, 106, 105, 28, 32, -1, 0, 1, 99, 102, 2147483647}) {
    EXPECT_EQ(EInOutError(code, nullptr).what(), test_kit::ExpectedIOMessage(code)) << code;
    EXPECT_EQ(EInOutError(code, nullptr).Code(), code);
  }
  EXPECT_STREQ(EInOutError(-2147483647 - 1, nullptr).what(), "I/O error -2147483648");
}

TEST(FailureMessages, EachKindHasItsNameAndMessage) {
  const EInOutError io(5, nullptr);
  const EOutOfMemory memory(nullptr);
  const EAbstractError abstract(nullptr);
  const Exception* all[] = {&io, &memory, &abstract};
  const char* kinds[] = {"EInOutError", "EOutOfMemory", "EAbstractError"};
  const char* messages[] = {"File access denied", "Out of memory", "Abstract Error"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(all[i]->KindName(), kinds[i]);
    EXPECT_STREQ(all[i]->what(), messages[i]);
  }
}

// A failure whose message is chosen by the test, to see the report's full-stop rule.
class ETestFailure final : public Exception {
 public:
  explicit ETestFailure(const char* message) : Exception("ETestFailure", message, nullptr) {}
};

TEST(FailureReport, EndsTheMessageWithOneFullStop) {
  const struct {
    const char* message;
    const char* line;
  } cases[] = {
      {"Out of memory", "Out of memory.\r\n\r\n"},
      {"Already ends.", "Already ends.\r\n\r\n"},
      {"", "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    char report[512];
    const std::size_t length = FormatFailureReport(ETestFailure(c.message), report, sizeof report);
    const std::string text(report, length);
    const std::string head =
        std::string("Exception ETestFailure in module ") + PROGRAM_NAME + " at 00000000.\r\n";
    EXPECT_EQ(text, head + c.line);
  }
}

// Where the room left is shorter than the running file's path but not than its name, the name is
// the one the program was started by (as execve was given it), never the last part of a path
// the read cut short.
TEST(FailureReport, NamesNoPartOfAPathCutByTheRoom) {
  const std::string head = "Exception ETestFailure in module ";
  const std::string name = PROGRAM_NAME;
  std::vector<char> report(head.size() + name.size() + 4);
  const std::size_t length = FormatFailureReport(ETestFailure("m"), report.data(), report.size());
  EXPECT_EQ(std::string(report.data(), length).substr(0, head.size() + name.size()), head + name);
}

// A failure keeps 47 bytes of its message, in the object itself.
TEST(FailureMessages, KeepFortySevenBytes) {
  const std::string longest(47, 'm');
  EXPECT_EQ(std::string(ETestFailure(longest.c_str()).what()), longest);
  EXPECT_EQ(std::string(ETestFailure((longest + "cut").c_str()).what()), longest);
}

}  // namespace
}  // namespace itembuf

namespace itembuf {
namespace {

// Whether this build compiles contracts in, as contract.h decides it.
#if !defined(NDEBUG) || defined(ITEMBUF_CHECK_CONTRACTS)
constexpr bool kContractsChecked = true;
#else
constexpr bool kContractsChecked = false;
#endif

// A precondition written as REQUIRES is checked where contracts are compiled in: debug and
// sanitizer builds.
TEST(ContractDeathTest, AViolatedPreconditionNamesItsFileLineAndCondition) {
  if (!kContractsChecked) GTEST_SKIP() << "contracts are compiled out of this build";
  // Only what both platforms' GoogleTest take: POSIX regular expressions on Linux, its own
  // simple ones on Windows (no brackets).
  EXPECT_DEATH(SetIOError(0), "precondition failed at .*io_error\\.cc:.+: code != 0");
  char small[8];
  EXPECT_DEATH(FormatIOErrorMessage(5, small, sizeof small), "size >= 32");
}

}  // namespace
}  // namespace itembuf
