// SPDX-License-Identifier: MIT
#include "itembuf/runtime/open_channels.h"

#include <atomic>

#include "itembuf/runtime/internal/yield_lock.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
// The list, a doubly linked one through the channels themselves, so that it needs no memory of
// its own. The lock is held for a few stores at each open and close, and for the fatal path's
// write-outs (the process ends after them).
constinit std::atomic_flag gListBusy;
constinit TTextOut* gFirst = nullptr;  // under gListBusy

// A mark of the calling thread: its address differs from that of every other running thread.
constinit thread_local char tThreadMark ITEMBUF_TLS_MODEL = 0;
}  // namespace

void TOpenChannels::Add(TTextOut& channel) noexcept {
  const TYieldLock lock(gListBusy);
  channel.FOpener = &tThreadMark;
  channel.FPrevOpen = nullptr;
  channel.FNextOpen = gFirst;
  if (gFirst != nullptr) gFirst->FPrevOpen = &channel;
  gFirst = &channel;
}

void TOpenChannels::Remove(TTextOut& channel) noexcept {
  if (channel.FOpener == nullptr) return;  // never listed: only the opening thread lists it
  const TYieldLock lock(gListBusy);
  if (channel.FPrevOpen != nullptr) {
    channel.FPrevOpen->FNextOpen = channel.FNextOpen;
  } else {
    gFirst = channel.FNextOpen;
  }
  if (channel.FNextOpen != nullptr) channel.FNextOpen->FPrevOpen = channel.FPrevOpen;
  channel.FNextOpen = channel.FPrevOpen = nullptr;
  channel.FOpener = nullptr;
}

void TOpenChannels::WriteOutThisThreads() noexcept {
  const TYieldLock lock(gListBusy);
  for (TTextOut* channel = gFirst; channel != nullptr; channel = channel->FNextOpen) {
    if (channel->FOpener != &tThreadMark) continue;
    ClearIOError();
    (void)channel->Flush();
  }
  ClearIOError();
}

}  // namespace itembuf
