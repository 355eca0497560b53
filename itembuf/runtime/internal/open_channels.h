// SPDX-License-Identifier: MIT
// The output channels each thread has open, so that the fatal path can write out what the
// failing thread's own hold (fatal.h): another thread may be writing to its channels at that
// moment. A channel is listed from the open that gives it a descriptor to its close, in the
// list of the thread that opened it. Standard output is not listed: the fatal path writes it
// out first, before the report.
//
// A thread's list is its own business: it opens, prints to and closes its channels under its
// list's lock alone, which no other thread's channels take. Only a close on another thread, a
// thread's end and a fork take the process's lock (gRuntimeLocks.List): a close on another
// thread finds the opener's list by its mark among the lists of the threads that are alive,
// so that it never reaches a list whose thread has ended (the C library gives that storage to
// the next thread). The lists live in each thread's storage and link the channels themselves,
// so that they need no memory of their own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace itembuf {

class TTextOut;

struct TThreadChannels {
  std::atomic_flag Busy;  // held for each change of the list, and its walk on the fatal path
  TTextOut* First = nullptr;
  std::uintptr_t Mark = 0;  // the thread's mark; 0 before its first listing and after its end
  // The next list of a thread that is alive, from its first listing to its end (text_out.cc).
  TThreadChannels* NextAlive = nullptr;
};

class TOpenChannels {
 public:
  // Lists `channel` as opened by this thread. REQUIRES: it is not listed. Leaves it unlisted
  // when the system cannot tell this thread's end (internal/system.h).
  static void Add(TTextOut& channel) noexcept;
  // Takes `channel` out of its list, from whatever thread; nothing when it is not listed.
  static void Remove(TTextOut& channel) noexcept;
  // Writes out what each channel this thread opened holds, waiting for slow readers for
  // `patienceMs` in all, and leaves no error pending: their failures are not told, and what a
  // reader has not taken by then is lost.
  static void WriteOutThisThreads(int patienceMs) noexcept;
  // In a forked child, whose only thread is the one that forked: every other thread's list is
  // gone with its thread, and each of their channels belongs to no list now.
  // REQUIRES: gRuntimeLocks.List is held.
  static void KeepOnlyThisThreads() noexcept;
  // How many channels this thread has listed, walking at most `most` links: for the tests,
  // which see a broken link as a count that is off.
  static std::size_t Listed(std::size_t most) noexcept;
  // At the end of the thread that `list` is of (sys::AtThreadEnd).
  static void End(TThreadChannels& list) noexcept;

 private:
  // Takes a listed `channel` out of `list`. REQUIRES: list.Busy is held.
  static void Unlink(TThreadChannels& list, TTextOut& channel) noexcept;
  // The list of the thread with `mark` if it is alive, else nil. REQUIRES: gRuntimeLocks.List
  // is held.
  static TThreadChannels* AliveWithMark(std::uintptr_t mark) noexcept;
};

}  // namespace itembuf
