// SPDX-License-Identifier: MIT
// The output channels the program has open, so that the fatal path can write out what each
// holds (fatal.h). A channel is listed from the open that gives it a descriptor to its close,
// with the thread that opened it: the fatal path writes out only the failing thread's own,
// since another thread may be writing to its channels at that moment. Standard output is not
// listed: the fatal path writes it out first, before the report. The list lives with the
// channels (text_out.cc), through their own links, so that it needs no memory of its own.
#pragma once

#include <cstddef>

namespace itembuf {

class TTextOut;

class TOpenChannels {
 public:
  // Lists `channel` as opened by this thread. REQUIRES: it is not listed.
  static void Add(TTextOut& channel) noexcept;
  // Takes `channel` out of the list, from whatever thread; nothing when it is not listed.
  static void Remove(TTextOut& channel) noexcept;
  // Writes out what each channel this thread opened holds, waiting for slow readers for
  // `patienceMs` in all, and leaves no error pending: their failures are not told, and what a
  // reader has not taken by then is lost.
  static void WriteOutThisThreads(int patienceMs) noexcept;
  // In a forked child, whose only thread is the one that forked: takes out every channel another
  // thread opened, which belongs to no thread now (its stack may be given to a new one).
  // REQUIRES: gRuntimeLocks.List is held.
  static void KeepOnlyThisThreads() noexcept;
  // How many channels are listed, walking at most `most` links: for the tests, which see a
  // broken link as a count that is off.
  static std::size_t Listed(std::size_t most) noexcept;

 private:
  // Takes a listed `channel` out of the list. REQUIRES: gRuntimeLocks.List is held.
  static void Unlink(TTextOut& channel) noexcept;
};

}  // namespace itembuf
