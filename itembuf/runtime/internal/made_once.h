// SPDX-License-Identifier: MIT
// MadeOnce: what the runtime makes once in the process, at its first use, on whichever thread
// gets there first; a thread that comes meanwhile waits for it. It stands where a function-local
// static would: the C++ runtime's guard for one brings its exception machinery (a recursive
// initialisation is thrown) into every program that links the library. Private to the runtime:
// not installed.
#pragma once

#include <atomic>

#include "itembuf/runtime/internal/yield_lock.h"

namespace itembuf {

// Returns *made, which make() gives the first time. REQUIRES: make does not come back here.
template <class T, class TMake>
T& MadeOnce(std::atomic<T*>& made, std::atomic_flag& busy, TMake make) noexcept {
  T* object = made.load(std::memory_order_acquire);
  if (object == nullptr) [[unlikely]] {
    const TYieldLock lock(busy);
    object = made.load(std::memory_order_relaxed);
    if (object == nullptr) {
      object = make();
      made.store(object, std::memory_order_release);
    }
  }
  return *object;
}

}  // namespace itembuf
