// SPDX-License-Identifier: MIT
// A lock for the runtime's few process-wide lists and counts, held only for a few stores or a
// pair of system calls: a waiter yields until it is free. It needs no constructor (a constinit
// atomic_flag starts clear), so it works before and after static objects, and on the fatal
// path. Private to the runtime: not installed.
#pragma once

#include <atomic>
#include <thread>

namespace itembuf {

class TYieldLock {
 public:
  explicit TYieldLock(std::atomic_flag& busy) noexcept : FBusy(busy) {
    while (FBusy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~TYieldLock() { FBusy.clear(std::memory_order_release); }
  TYieldLock(const TYieldLock&) = delete;
  TYieldLock& operator=(const TYieldLock&) = delete;

 private:
  std::atomic_flag& FBusy;
};

}  // namespace itembuf
