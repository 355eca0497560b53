// SPDX-License-Identifier: MIT
// The write and read loops under results a real descriptor gives only rarely: a write of
// nothing, EAGAIN on a descriptor in non-blocking mode, EINTR, short writes.
#include "itembuf/runtime/internal/posix_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>

namespace itembuf {
namespace {

// System calls that give scripted results: each entry is a count of bytes, or -errno.
struct TScriptedCalls {
  static inline std::deque<ssize_t> Results;
  static inline std::string Written;
  static inline int Polls = 0;
  // What each poll gives: 1 (ready), 0 (returned without waiting) or -errno; ready once they
  // run out.
  static inline std::deque<int> PollResults;

  static void Reset(std::deque<ssize_t> results, std::deque<int> polls = {}) {
    Results = std::move(results);
    PollResults = std::move(polls);
    Written.clear();
    Polls = 0;
  }
  static ssize_t Next(std::size_t size) {
    if (Results.empty()) return static_cast<ssize_t>(size);
    const ssize_t result = Results.front();
    Results.pop_front();
    if (result < 0) {
      errno = static_cast<int>(-result);
      return -1;
    }
    return result;
  }
  static ssize_t Write(int, const void* data, std::size_t size) {
    const ssize_t result = Next(size);
    if (result > 0)
      Written.append(static_cast<const char*>(data), static_cast<std::size_t>(result));
    return result;
  }
  static ssize_t Read(int, void*, std::size_t size) { return Next(size); }
  static int Poll(pollfd* fds, nfds_t, int) {
    ++Polls;
    const int result = PollResults.empty() ? 1 : PollResults.front();
    if (!PollResults.empty()) PollResults.pop_front();
    if (result < 0) {
      errno = -result;
      return -1;
    }
    if (result == 0) return 0;
    fds->revents = fds->events;
    return 1;
  }
};

struct TWriteCase {
  const char* name;
  std::deque<ssize_t> results;
  std::deque<int> polls;  // what the waits give
  int error;              // what WriteAll returns
  const char* written;    // what reached the descriptor
  int pollCount;
};

TEST(PosixWriteAll, RetriesWhatIsNoErrorAndStopsAtWhatIs) {
  const TWriteCase cases[] = {
      {"all at once", {}, {}, 0, "abcdef", 0},
      {"short writes", {2, 3}, {}, 0, "abcdef", 0},
      {"interrupted", {-EINTR, 6}, {}, 0, "abcdef", 0},
      {"non-blocking and full", {-EAGAIN, 1, -EAGAIN, 5}, {}, 0, "abcdef", 2},
      {"a wait interrupted", {2, -EAGAIN, 4}, {-EINTR, 1}, 0, "abcdef", 2},
      {"a wait that fails", {2, -EAGAIN, 4}, {-EINVAL}, EINVAL, "ab", 1},
      {"a wait refused", {-EAGAIN}, {-ENOSYS}, ENOSYS, "", 1},
      {"a wait that did not wait", {2, -EAGAIN, 4}, {0}, EAGAIN, "ab", 1},
      {"a write of nothing", {2, 0}, {}, posix::kWroteNothing, "ab", 0},
      {"a real failure", {4, -EPIPE}, {}, EPIPE, "abcd", 0},
  };
  for (const TWriteCase& c : cases) {
    TScriptedCalls::Reset(c.results, c.polls);
    EXPECT_EQ(posix::WriteAll<TScriptedCalls>(1, "abcdef", 6), c.error) << c.name;
    EXPECT_EQ(TScriptedCalls::Written, c.written) << c.name;
    EXPECT_EQ(TScriptedCalls::Polls, c.pollCount) << c.name;
  }
}

TEST(PosixReadSome, WaitsOutEagainAndEintr) {
  char buffer[8];
  TScriptedCalls::Reset({-EAGAIN, -EINTR, -EAGAIN, 3});
  const sys::TReadResult got = posix::ReadSome<TScriptedCalls>(0, buffer, sizeof buffer);
  EXPECT_EQ(got.Count, 3u);
  EXPECT_EQ(got.Error, 0);
  EXPECT_EQ(TScriptedCalls::Polls, 2);

  TScriptedCalls::Reset({-EIO});
  EXPECT_EQ(posix::ReadSome<TScriptedCalls>(0, buffer, sizeof buffer).Error, EIO);
}

// A wait that fails, or returns without waiting, ends the read with the wait's own code (EAGAIN
// for the one that did not wait) instead of reading again and again.
TEST(PosixReadSome, AFailedWaitIsTheReadsFailure) {
  char buffer[8];
  for (int poll : {-EINVAL, -EPERM, -ENOSYS, 0}) {
    TScriptedCalls::Reset({-EAGAIN, -EAGAIN}, {poll});
    const sys::TReadResult got = posix::ReadSome<TScriptedCalls>(0, buffer, sizeof buffer);
    EXPECT_EQ(got.Error, poll == 0 ? EAGAIN : -poll);
    EXPECT_EQ(TScriptedCalls::Polls, 1);
    EXPECT_EQ(TScriptedCalls::Results.size(), 1u) << "read again after the wait failed";
  }
}

}  // namespace
}  // namespace itembuf
