// SPDX-License-Identifier: MIT
#include "itembuf/runtime/text_out.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/internal/decimal.h"
#include "itembuf/runtime/internal/open_channels.h"
#include "itembuf/runtime/internal/standard_devices.h"
#include "itembuf/runtime/internal/start_io.h"
#include "itembuf/runtime/internal/system.h"
#include "itembuf/runtime/internal/yield_lock.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
constexpr int kNotOpenForOutput = 105;

// This thread's list (internal/open_channels.h). Its storage lasts as long as the thread, which
// takes the list out of those alive at its end (sys::AtThreadEnd).
constinit thread_local TThreadChannels tChannels ITEMBUF_TLS_MODEL;

// A mark for each thread that lists a channel, which no other thread of the process has had or
// will have: a thread-local's address would not do, since the C library gives it to the next
// thread once this one has ended.
constinit std::atomic<std::uintptr_t> gLastThreadMark{0};

// The lists of the threads that are alive, linked through NextAlive. A thread puts its own in
// front at its first listing, with no lock; only a holder of gRuntimeLocks.List walks them or
// takes one out.
constinit std::atomic<TThreadChannels*> gAlive{nullptr};
}  // namespace

void TOpenChannels::Add(TTextOut& channel) noexcept {
  TThreadChannels& list = tChannels;
  if (list.Mark == 0) {
    if (!sys::WatchThreadEnd(&list)) return;
    list.Mark = gLastThreadMark.fetch_add(1, std::memory_order_relaxed) + 1;
    list.NextAlive = gAlive.load(std::memory_order_relaxed);
    while (!gAlive.compare_exchange_weak(list.NextAlive, &list, std::memory_order_release,
                                         std::memory_order_relaxed)) {
    }
  }
  const TYieldLock lock(list.Busy);
  channel.FOpenLink = {.Next = list.First, .Prev = nullptr, .Opener = list.Mark};
  if (list.First != nullptr) list.First->FOpenLink.Prev = &channel;
  list.First = &channel;
}

// On the opening thread its list is there and only its lock is needed. Another thread's may be
// ending with it: the process's lock keeps it, if it is still alive.
void TOpenChannels::Remove(TTextOut& channel) noexcept {
  const std::uintptr_t opener = channel.FOpenLink.Opener;
  if (opener == 0) return;  // never listed
  if (opener == tChannels.Mark) {
    const TYieldLock lock(tChannels.Busy);
    Unlink(tChannels, channel);
    return;
  }
  const TYieldLock lists(gRuntimeLocks.List);
  if (TThreadChannels* const list = AliveWithMark(opener)) {
    const TYieldLock lock(list->Busy);
    Unlink(*list, channel);
  } else {
    channel.FOpenLink = {};  // its list ended with its thread
  }
}

void TOpenChannels::Unlink(TThreadChannels& list, TTextOut& channel) noexcept {
  const TTextOut::TOpenLink link = channel.FOpenLink;
  (link.Prev != nullptr ? link.Prev->FOpenLink.Next : list.First) = link.Next;
  if (link.Next != nullptr) link.Next->FOpenLink.Prev = link.Prev;
  channel.FOpenLink = {};
}

TThreadChannels* TOpenChannels::AliveWithMark(std::uintptr_t mark) noexcept {
  TThreadChannels* list = gAlive.load(std::memory_order_acquire);
  while (list != nullptr && list->Mark != mark) list = list->NextAlive;
  return list;
}

void TOpenChannels::WriteOutThisThreads(int patienceMs) noexcept {
  TThreadChannels& list = tChannels;
  if (list.Mark != 0) {  // else this thread listed none
    const TYieldLock lock(list.Busy);
    for (TTextOut* channel = list.First; channel != nullptr; channel = channel->FOpenLink.Next) {
      if (channel->FState == TChannelState::Usable && channel->FLength != 0) {
        (void)sys::WriteAllWithin(channel->FHandle, channel->FBuffer, channel->FLength, patienceMs);
        channel->FLength = 0;
      }
    }
  }
  ClearIOError();
}

// The other threads' lists are not walked: they may have been in the middle of a change. Their
// channels' marks are no alive thread's now.
void TOpenChannels::KeepOnlyThisThreads() noexcept {
  tChannels.NextAlive = nullptr;
  gAlive.store(tChannels.Mark != 0 ? &tChannels : nullptr, std::memory_order_relaxed);
}

std::size_t TOpenChannels::Listed(std::size_t most) noexcept {
  const TYieldLock lock(tChannels.Busy);
  std::size_t count = 0;
  for (const TTextOut* channel = tChannels.First; channel != nullptr && count < most;
       channel = channel->FOpenLink.Next) {
    ++count;
  }
  return count;
}

void sys::AtThreadEnd(void* channels) noexcept {
  TOpenChannels::End(*static_cast<TThreadChannels*>(channels));
}

// The thread's channels that are still open (another thread's now, or leaked) belong to no list
// after it: a close on another thread finds no alive list with their mark. The mark goes too,
// so that a channel this thread opens later, from thread-end code that runs after this, starts
// a new list. A thread that lists its first channel meanwhile only puts its own in front.
void TOpenChannels::End(TThreadChannels& list) noexcept {
  const TYieldLock lists(gRuntimeLocks.List);
  TThreadChannels* front = &list;
  if (!gAlive.compare_exchange_strong(front, list.NextAlive, std::memory_order_acquire)) {
    TThreadChannels* before = front;
    while (before != nullptr && before->NextAlive != &list) before = before->NextAlive;
    if (before != nullptr) before->NextAlive = list.NextAlive;
  }
  const TYieldLock lock(list.Busy);
  list.First = nullptr;
  list.Mark = 0;
  list.NextAlive = nullptr;
}

TTextOut::TTextOut(int fd) noexcept {
  Attach(sys::DescriptorDevice(fd), /*owned=*/false);
  TOpenChannels::Add(*this);
}

TTextOut::TTextOut(const sys::TDevice& device) noexcept { Attach(device, /*owned=*/false); }

// No descriptor and no character device; not listed for the fatal path, which ends the process
// whose memory this channel writes to.
TTextOut::TTextOut(TSink sink, void* context) noexcept : FSink(sink), FSinkContext(context) {
  ITEMBUF_ASSERT(sink != nullptr);
  FState = TChannelState::Usable;
}

TTextOut::~TTextOut() {
  if (IsOpen()) Close();
}

void TTextOut::Attach(const sys::TDevice& device, bool owned) noexcept {
  FHandle = device.Handle;
  FOwned = owned;
  FState = device.Open && device.Writable ? TChannelState::Usable : TChannelState::Unusable;
  FCharDevice = device.CharDevice;
  FLength = 0;
}

void TTextOut::Open(const char* path) noexcept {
  if (PendingIOError() != 0) return;
  // Standard input and output must have been looked at first: a file opened while one of
  // their descriptors is closed would take its number.
  (void)StandardDevices();
  if (IsOpen()) {
    Close();
    if (PendingIOError() != 0) return;
  }
  sys::TDevice device;
  if (const int error = sys::CreateForWriting(path, device); error != 0) {
    SetIOError(error);
    return;
  }
  Attach(device, /*owned=*/true);
  TOpenChannels::Add(*this);
}

void TTextOut::Close() noexcept {
  // What flushes passed goes on whatever is pending; with nothing pending, the flush below
  // hands it on with the rest, in one call of the sink.
  if (PendingIOError() != 0) HandOnFlushed();
  FHeld = 0;
  Flush();
  TOpenChannels::Remove(*this);
  if (FOwned) {
    if (const int error = sys::Close(FHandle); error != 0 && PendingIOError() == 0) {
      SetIOError(error);
    }
  }
  FHandle = sys::kNoHandle;
  FOwned = false;
  FState = TChannelState::Closed;
  FLength = 0;
  FSink = nullptr;
  FSinkContext = nullptr;
}

bool TTextOut::StartIO() noexcept { return StartChannelIO(FState, kNotOpenForOutput); }

// The ways the inline WriteBytes leaves: an error pending, a channel that cannot write, or a
// buffer that the bytes fill.
TTextOut& TTextOut::WriteBytesSlowly(const char* data, std::size_t size) noexcept {
  if (!StartIO()) return *this;
  HandOnFlushed();  // what flushes passed goes first, as it would have gone at once
  if (PendingIOError() != 0) return *this;
  while (size > 0) {
    const std::size_t chunk = std::min(size, kBufferSize - FLength);
    std::memcpy(FBuffer + FLength, data, chunk);
    FLength += chunk;
    data += chunk;
    size -= chunk;
    if (FLength == kBufferSize) {
      WriteOut();
      if (PendingIOError() != 0) break;
    }
  }
  return *this;
}

TTextOut& TTextOut::WriteChar(char ch, int width) noexcept {
  for (int pad = width; pad > 1 && PendingIOError() == 0; --pad) WriteChar(' ');
  return WriteChar(ch);
}

// With room for any number and a byte more, the digits are formatted straight into the
// buffer, which cannot become full; otherwise they go through the slow way, which writes out a full
// buffer.
TTextOut& TTextOut::WriteInt(std::int32_t value) noexcept {
  if (FState == TChannelState::Usable && PendingIOError() == 0 &&
      kBufferSize - FLength > kMaxDecimalLength) [[likely]] {
    FLength += FormatDecimalAt(value, FBuffer + FLength);
    return *this;
  }
  char digits[kMaxDecimalLength];
  char* const end = digits + kMaxDecimalLength;
  const char* first = FormatDecimal(value, end);
  return WriteBytesSlowly(first, static_cast<std::size_t>(end - first));
}

// A stream's channel writes LF alone after any byte it still holds but a CR: its sink would
// make the CR LF LF anyway. After a CR, or at the front of its buffer, it writes CR LF, which
// the sink makes LF with the CR before it kept, as it is kept in the CR CR LF of the text.
TTextOut& TTextOut::WriteLn() noexcept {
  if (FHeld == kHeldForAStream && FLength != 0 && FBuffer[FLength - 1] != '\r') [[unlikely]] {
    return WriteChar('\n');  // no character device: no flush
  }
  WriteStr(kLineBreak);
  if (FCharDevice) Flush();
  return *this;
}

void TTextOut::WriteOut() noexcept {
  if (FSink != nullptr) [[unlikely]] {
    WriteOutToTheSink();  // apart, so that a flush it holds needs no frame for the system's way
  } else {
    WriteOutToTheSystem();
  }
}

void TTextOut::WriteOutToTheSystem() noexcept {
  const std::size_t length = FLength;
  FLength = 0;
  if (const int error = sys::WriteAll(FHandle, FBuffer, length); error != 0) [[unlikely]] {
    SetIOError(error);
  }
}

// A channel that holds its bytes (format.cc's, over a string) hands them on only when its
// buffer cannot take the next ones, at its close and when its text is read: the flush a print
// makes after each item would otherwise cost a call of the sink, and the string's append, for
// a few bytes. A flush marks how many it has passed; those go on first, so that the sink sees
// each byte where it would have without the hold. (The number print marks its own flush,
// number_print.cc.)
void TTextOut::WriteOutToTheSink() noexcept {
  const std::size_t length = FLength;
  if (FHeld != 0) {
    if (length < kBufferSize) {
      if (FHeld != kHeldForAStream) FHeld = static_cast<std::uint8_t>(1 + length);
      return;
    }
    if (FHeld != kHeldForAStream) FHeld = 1;
  }
  FLength = 0;
  if (const int error = FSink(FSinkContext, FBuffer, length); error != 0) [[unlikely]] {
    SetIOError(error);
  }
}

// The flushes passed their bytes while no error was pending: they go on whatever is pending
// now, and their own failure is told only when nothing else is.
void TTextOut::HandOnFlushed() noexcept {
  const std::size_t flushed = FHeld > 1 && FHeld != kHeldForAStream ? FHeld - 1u : 0;
  if (flushed == 0) return;
  FHeld = 1;
  const int error = FSink(FSinkContext, FBuffer, flushed);
  FLength -= flushed;
  std::memmove(FBuffer, FBuffer + flushed, FLength);
  if (error != 0 && PendingIOError() == 0) [[unlikely]]
    SetIOError(error);
}

}  // namespace itembuf
