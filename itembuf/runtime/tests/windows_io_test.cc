// SPDX-License-Identifier: MIT
// The Windows write loop under results a real handle gives only rarely: short writes, a write
// of nothing (a full pipe in non-blocking mode), a failure after part of the block.
#include "itembuf/runtime/internal/windows_io.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace itembuf {
namespace {

// A WriteFile that gives scripted results: each entry is a count of bytes, or -code for a
// failure whose GetLastError is `code`; the whole request once they run out.
struct TScriptedCalls {
  static inline std::deque<long> Results;
  static inline std::string Written;
  static inline DWORD Error = 0;

  static void Reset(std::deque<long> results) {
    Results = std::move(results);
    Written.clear();
    Error = 0;
  }
  static BOOL Write(HANDLE, const void* data, DWORD size, DWORD* written) {
    long result = static_cast<long>(size);
    if (!Results.empty()) {
      result = Results.front();
      Results.pop_front();
    }
    if (result < 0) {
      Error = static_cast<DWORD>(-result);
      return FALSE;
    }
    *written = static_cast<DWORD>(result);
    Written.append(static_cast<const char*>(data), *written);
    return TRUE;
  }
  static DWORD LastError() { return Error; }
};

TEST(WindowsWriteAll, ContinuesAfterShortWritesAndStopsAtWhatIsNot) {
  const struct {
    const char* name;
    std::deque<long> results;
    int error;            // what WriteAll returns
    const char* written;  // what reached the handle
  } cases[] = {
      {"all at once", {}, 0, "abcdef"},
      {"short writes", {2, 3}, 0, "abcdef"},
      {"a write of nothing", {2, 0}, sys::kWroteNothing, "ab"},
      {"no reader (ERROR_NO_DATA)", {4, -232}, 232, "abcd"},
      {"a full disk at once", {-112}, 112, ""},
  };
  for (const auto& c : cases) {
    TScriptedCalls::Reset(c.results);
    EXPECT_EQ(windows::WriteAll<TScriptedCalls>(nullptr, "abcdef", 6), c.error) << c.name;
    EXPECT_EQ(TScriptedCalls::Written, c.written) << c.name;
  }
}

TEST(WindowsWriteAll, WritesNothingForAnEmptyBlock) {
  TScriptedCalls::Reset({-5});
  EXPECT_EQ(windows::WriteAll<TScriptedCalls>(nullptr, "", 0), 0);
  EXPECT_EQ(TScriptedCalls::Results.size(), 1u) << "WriteFile was called";
}

}  // namespace
}  // namespace itembuf
