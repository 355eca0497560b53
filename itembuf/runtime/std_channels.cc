// SPDX-License-Identifier: MIT
#include "itembuf/runtime/std_channels.h"

#include <atomic>
#include <new>

#include "itembuf/runtime/internal/made_once.h"
#include "itembuf/runtime/internal/standard_devices.h"
#include "itembuf/runtime/internal/yield_lock.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/library_private.h"

namespace itembuf {

namespace {
// The channels live in storage of their own and are never destroyed, so that an exit handler or
// a static destructor may still use them, whenever it was registered.
alignas(TTextOut) unsigned char gStdOutStorage[sizeof(TTextOut)];
alignas(TTextIn) unsigned char gStdInStorage[sizeof(TTextIn)];

// Each channel once it is made; standard output's also for the write-out at exit.
constinit std::atomic<TTextOut*> gMadeStdOut{nullptr};
constinit std::atomic<TTextIn*> gMadeStdIn{nullptr};
}  // namespace

// What exit handlers and static destructors left buffered is written out after them, as a C
// stream's buffer is. Its failure is not reported: the process is ending with the status it
// was given, and an error left pending by an earlier statement no longer keeps the text back.
void WriteOutStdOutAtExit() noexcept {
  if (TTextOut* channel = gMadeStdOut.load(std::memory_order_acquire)) {
    ClearIOError();
    (void)channel->Flush();
  }
}

// Made from the devices seen at the first look, through the channels' private constructors.
TTextOut& StdOut() noexcept {
  return MadeOnce(gMadeStdOut, gRuntimeLocks.Making, []() noexcept {
    return TTextOutAccess::MakeAt(gStdOutStorage, StandardDevices().Out);
  });
}

TTextIn& StdIn() noexcept {
  return MadeOnce(gMadeStdIn, gRuntimeLocks.Making,
                  []() noexcept { return new (gStdInStorage) TTextIn(StandardDevices().In); });
}

}  // namespace itembuf
