// SPDX-License-Identifier: MIT
#include "itembuf/format.h"

#include <cstring>
#include <new>
#include <ostream>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/library_private.h"

namespace itembuf {

// A string that cannot grow is the heap exhausted: pending, for the channel's next check. In a
// build without exceptions a failed allocation ends the process, as the standard library does
// there; a string at its largest length is seen in either build.
namespace {
int AppendTo(std::string& string, const char* data, std::size_t size) noexcept {
  if (size > string.max_size() - string.size()) return kHeapExhausted;
  ITEMBUF_TRY {
    string.append(data, size);
    return 0;
  }
  ITEMBUF_CATCH(const std::bad_alloc& exhausted) { return kHeapExhausted; }
}
}  // namespace

int TStringOut::Append(void* text, const char* data, std::size_t size) noexcept {
  return AppendTo(*static_cast<std::string*>(text), data, size);
}

TStringOut::TStringOut() noexcept : FChannel(&Append, &FText) {
  TTextOutAccess::HoldUntilFull(FChannel);
}

const std::string& TStringOut::Text() const noexcept {
  TTextOutAccess::HandOnFlushed(FChannel);
  return FText;
}

namespace {
// A text made for a stream, each CR LF as LF as the channel hands its bytes on, so that the
// text is not moved again after. A CR that ends a write-out waits for the next one's first
// byte, and for the end of the text.
struct TStreamText {
  std::string Text;
  bool CarriageReturnHeld = false;
};

int AppendForStream(void* context, const char* data, std::size_t size) noexcept {
  auto& stream = *static_cast<TStreamText*>(context);
  const char* const end = data + size;
  if (stream.CarriageReturnHeld && data != end) {
    stream.CarriageReturnHeld = false;
    if (*data != '\n') {
      if (const int error = AppendTo(stream.Text, "\r", 1); error != 0) return error;
    }
  }
  while (data != end) {
    const auto* const cr =
        static_cast<const char*>(std::memchr(data, '\r', static_cast<std::size_t>(end - data)));
    const char* const kept = cr == nullptr ? end : cr;
    if (const int error = AppendTo(stream.Text, data, static_cast<std::size_t>(kept - data));
        error != 0) {
      return error;
    }
    if (cr == nullptr) break;
    data = cr + 1;
    if (data == end) {
      stream.CarriageReturnHeld = true;
    } else if (*data != '\n') {
      if (const int error = AppendTo(stream.Text, "\r", 1); error != 0) return error;
    }
  }
  return 0;
}

// Holds the thread's pending error aside while a text is made in memory, and puts it back
// however the making leaves: an error of the caller's is neither raised by it nor lost.
class TPendingErrorAside {
 public:
  TPendingErrorAside() noexcept : FCode(PendingIOError()) { ClearIOError(); }
  ~TPendingErrorAside() {
    if (FCode != 0) {
      SetIOError(FCode);
    } else {
      ClearIOError();
    }
  }
  TPendingErrorAside(const TPendingErrorAside&) = delete;
  TPendingErrorAside& operator=(const TPendingErrorAside&) = delete;

 private:
  int FCode;
};
}  // namespace

void TStringOut::PrintHeld(const TItem& item, std::string& text) {
  TTextOut channel(&Append, &text);
  TTextOutAccess::HoldUntilFull(channel);
  item.Print(channel);
}  // the channel's close hands on the rest

namespace {
// Raises what making a text in memory left pending, at `site`; an error of the caller's is put
// back by the TPendingErrorAside around the making.
void RaiseWhatTheMakingLeft(const void* site) {
  if (const int own = PendingIOError(); own != 0) [[unlikely]] {
    ClearIOError();
    if (own == kHeapExhausted) RaiseOutOfMemory(site);
    RaiseInOutError(own, site);
  }
}
}  // namespace

// Over a string of its own, which is returned as it is, not copied out of a TStringOut. The
// error held aside is made first, so that it is put back after the channel's last write-out.
std::string ToString(const TItem& item) {
  const TPendingErrorAside aside;
  std::string text;
  TStringOut::PrintHeld(item, text);
  RaiseWhatTheMakingLeft(CallSite(ITEMBUF_RETURN_ADDRESS()));
  return text;
}

std::ostream& operator<<(std::ostream& out, const TItem& item) {
  TStreamText text;
  {
    const TPendingErrorAside aside;
    {
      TTextOut channel(&AppendForStream, &text);
      TTextOutAccess::HoldForAStream(channel);
      item.Print(channel);
    }  // the channel's close hands on the rest
    if (text.CarriageReturnHeld && PendingIOError() == 0) {
      if (const int error = AppendTo(text.Text, "\r", 1); error != 0) SetIOError(error);
    }
    RaiseWhatTheMakingLeft(CallSite(ITEMBUF_RETURN_ADDRESS()));
  }
  return out << text.Text;
}

}  // namespace itembuf
