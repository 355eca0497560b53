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

// The open-channel list (internal/open_channels.h), a doubly linked one through the channels
// themselves, so that it needs no memory of its own. The lock is held for a few stores at each open
// and close, and for the fatal path's write-outs (the process ends after them).
constinit TTextOut* gFirst = nullptr;  // under gRuntimeLocks.List

// A mark of the calling thread that no other thread of the process has had or will have: a
// number taken at its first listing. A thread_local's address would not do: the C library
// gives it to the next thread it makes once this one has ended, which would then take over
// the ended thread's channels, while another thread may be writing to them.
constinit std::atomic<std::uintptr_t> gLastThreadMark{0};
constinit thread_local std::uintptr_t tThreadMark ITEMBUF_TLS_MODEL = 0;

std::uintptr_t ThisThreadsMark() noexcept {
  if (tThreadMark == 0) tThreadMark = gLastThreadMark.fetch_add(1, std::memory_order_relaxed) + 1;
  return tThreadMark;
}
}  // namespace

void TOpenChannels::Add(TTextOut& channel) noexcept {
  const std::uintptr_t mark = ThisThreadsMark();
  const TYieldLock lock(gRuntimeLocks.List);
  channel.FOpenLink = {.Next = gFirst, .Prev = nullptr, .Opener = mark};
  if (gFirst != nullptr) gFirst->FOpenLink.Prev = &channel;
  gFirst = &channel;
}

void TOpenChannels::Remove(TTextOut& channel) noexcept {
  if (channel.FOpenLink.Opener == 0) return;  // never listed: only the opening thread lists it
  const TYieldLock lock(gRuntimeLocks.List);
  Unlink(channel);
}

void TOpenChannels::Unlink(TTextOut& channel) noexcept {
  const TTextOut::TOpenLink link = channel.FOpenLink;
  (link.Prev != nullptr ? link.Prev->FOpenLink.Next : gFirst) = link.Next;
  if (link.Next != nullptr) link.Next->FOpenLink.Prev = link.Prev;
  channel.FOpenLink = {};
}

void TOpenChannels::WriteOutThisThreads(int patienceMs) noexcept {
  const std::uintptr_t mark = tThreadMark;
  if (mark != 0) {  // else this thread listed none
    const TYieldLock lock(gRuntimeLocks.List);
    for (TTextOut* channel = gFirst; channel != nullptr; channel = channel->FOpenLink.Next) {
      if (channel->FOpenLink.Opener != mark) continue;
      if (channel->FState == TChannelState::Usable && channel->FLength != 0) {
        (void)sys::WriteAllWithin(channel->FHandle, channel->FBuffer, channel->FLength, patienceMs);
        channel->FLength = 0;
      }
    }
  }
  ClearIOError();
}

void TOpenChannels::KeepOnlyThisThreads() noexcept {
  const std::uintptr_t mark = tThreadMark;
  for (TTextOut* channel = gFirst; channel != nullptr;) {
    TTextOut* const next = channel->FOpenLink.Next;
    if (channel->FOpenLink.Opener != mark) Unlink(*channel);
    channel = next;
  }
}

std::size_t TOpenChannels::Listed(std::size_t most) noexcept {
  const TYieldLock lock(gRuntimeLocks.List);
  std::size_t count = 0;
  for (const TTextOut* channel = gFirst; channel != nullptr && count < most;
       channel = channel->FOpenLink.Next) {
    ++count;
  }
  return count;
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
  FHoldsUntilFull = false;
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

TTextOut& TTextOut::WriteLn() noexcept {
  WriteStr(kLineBreak);
  if (FCharDevice) Flush();
  return *this;
}

// A channel that holds until full (format.cc's, over a text nobody reads before the channel
// closes) hands its bytes on only when its buffer is full and at its close: the flush a print
// makes after each item would otherwise cost a call of the sink, and the string's append, for a
// few bytes. It costs a channel over a descriptor nothing: the test is on the sink's way.
void TTextOut::WriteOut() noexcept {
  const std::size_t length = FLength;
  int error = 0;
  if (FSink == nullptr) [[likely]] {
    FLength = 0;
    error = sys::WriteAll(FHandle, FBuffer, length);
  } else {
    if (FHoldsUntilFull && length < kBufferSize) return;
    FLength = 0;
    error = FSink(FSinkContext, FBuffer, length);
  }
  if (error != 0) [[unlikely]]
    SetIOError(error);
}

}  // namespace itembuf
