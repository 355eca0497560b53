// SPDX-License-Identifier: MIT
#include "itembuf/runtime/std_channels.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/standard_devices.h"

namespace itembuf {

namespace {
// The channels live in storage of their own and are never destroyed, so that an exit handler or
// a static destructor may still use them, whenever it was registered.
alignas(TTextOut) unsigned char gStdOutStorage[sizeof(TTextOut)];
alignas(TTextIn) unsigned char gStdInStorage[sizeof(TTextIn)];

// Standard output once it is made, for the write-out at exit.
constinit std::atomic<TTextOut*> gMadeStdOut{nullptr};

TTextOut* Made(TTextOut* channel) noexcept {
  gMadeStdOut.store(channel, std::memory_order_release);
  return channel;
}

// What exit handlers and static destructors left buffered is written out after them, as a C
// stream's buffer is: this handler is registered when the library is loaded, before the
// program's static objects are made and its handlers registered, and so runs after them. Its
// failure is not reported: the process is ending with the status it was given, and an error
// left pending by an earlier statement no longer keeps the text back.
void WriteOutStdOutAtExit() noexcept {
  if (TTextOut* channel = gMadeStdOut.load(std::memory_order_acquire)) {
    ClearIOError();
    (void)channel->Flush();
  }
}

// 101: the first priority a program may use, so that no static object of the library or of a
// program it is linked into is made earlier.
[[gnu::constructor(101)]] void RegisterWriteOutAtExit() noexcept {
  (void)std::atexit(WriteOutStdOutAtExit);
}
}  // namespace

// Made from the devices seen at the first look, through the channels' private constructors.
TTextOut& StdOut() noexcept {
  static TTextOut* const channel = Made(new (gStdOutStorage) TTextOut(StandardDevices().Out));
  return *channel;
}

TTextIn& StdIn() noexcept {
  static auto* const channel = new (gStdInStorage) TTextIn(StandardDevices().In);
  return *channel;
}

}  // namespace itembuf
