// SPDX-License-Identifier: MIT
// A lock for the runtime's few process-wide lists and counts, held only for a few stores or a
// pair of system calls: a waiter yields until it is free. It needs no constructor (a constinit
// atomic_flag starts clear), so it works before and after static objects, and on the fatal
// path. Private to the runtime: not installed.
#pragma once

#include <atomic>
#include <thread>

#include "itembuf/platform.h"

namespace itembuf {

// Whether this thread holds every lock of the runtime for a fork, from the fork's first
// handler to its last: then the program's own fork handlers, which may run in between and use
// the library, take none of them again (the thread holds them already; no other can).
inline constinit thread_local bool tHoldsTheLocksForFork ITEMBUF_TLS_MODEL = false;

class TYieldLock {
 public:
  explicit TYieldLock(std::atomic_flag& busy) noexcept
      : FBusy(tHoldsTheLocksForFork ? nullptr : &busy) {
    if (FBusy != nullptr) Take(*FBusy);
  }
  ~TYieldLock() {
    if (FBusy != nullptr) Free(*FBusy);
  }
  TYieldLock(const TYieldLock&) = delete;
  TYieldLock& operator=(const TYieldLock&) = delete;

  static void Take(std::atomic_flag& busy) noexcept {
    while (busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  static void Free(std::atomic_flag& busy) noexcept { busy.clear(std::memory_order_release); }

 private:
  std::atomic_flag* FBusy;  // nil while this thread holds every lock for a fork
};

// The runtime's process-wide locks, in the order a thread may take one while it holds another
// (a standard channel is made from the standard devices; a thread's own channel list,
// TThreadChannels::Busy, is taken last), so that a fork can take them all first and the child
// find each free and what it guards whole (fatal.cc).
struct TRuntimeLocks {
  std::atomic_flag Entry;    // RunProgram's first entry and last leave (fatal.cc)
  std::atomic_flag Making;   // the standard channels, made once (std_channels.cc)
  std::atomic_flag Looking;  // the standard devices, looked at once (standard_devices.cc)
  std::atomic_flag List;     // the channel lists of other threads than the caller's (text_out.cc)
};
inline constinit TRuntimeLocks gRuntimeLocks;

}  // namespace itembuf
