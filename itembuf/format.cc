// SPDX-License-Identifier: MIT
#include "itembuf/format.h"

#include <new>
#include <ostream>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/library_private.h"

namespace itembuf {

// A string that cannot grow is the heap exhausted: pending, for the channel's next check. In a
// build without exceptions a failed allocation ends the process, as the standard library does
// there; a string at its largest length is seen in either build.
int TStringOut::Append(void* text, const char* data, std::size_t size) noexcept {
  auto& string = *static_cast<std::string*>(text);
  if (size > string.max_size() - string.size()) return kHeapExhausted;
  ITEMBUF_TRY {
    string.append(data, size);
    return 0;
  }
  ITEMBUF_CATCH(const std::bad_alloc& exhausted) { return kHeapExhausted; }
}

namespace {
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

// Over a string of its own, which is returned as it is, not copied out of a TStringOut. The
// error held aside is made first, so that it is put back after the channel's last write-out.
std::string ToString(const TItem& item) {
  const TPendingErrorAside aside;
  std::string text;
  TStringOut::PrintHeld(item, text);
  if (const int own = PendingIOError(); own != 0) [[unlikely]] {
    ClearIOError();
    const void* site = CallSite(ITEMBUF_RETURN_ADDRESS());
    if (own == kHeapExhausted) RaiseOutOfMemory(site);
    RaiseInOutError(own, site);
  }
  return text;
}

namespace {
// Each CR LF of `text` as LF, in place: the text between two CRs moves as one block.
void WithStreamLineEnds(std::string& text) {
  std::size_t at = text.find('\r');
  if (at == std::string::npos) return;
  std::size_t kept = at;
  while (at < text.size()) {
    const std::size_t from = at + 1 < text.size() && text[at + 1] == '\n' ? at + 1 : at;
    const std::size_t next = text.find('\r', at + 1);
    const std::size_t end = next == std::string::npos ? text.size() : next;
    std::char_traits<char>::move(text.data() + kept, text.data() + from, end - from);
    kept += end - from;
    at = end;
  }
  text.resize(kept);
}
}  // namespace

std::ostream& operator<<(std::ostream& out, const TItem& item) {
  std::string text = ToString(item);
  WithStreamLineEnds(text);
  return out << text;
}

}  // namespace itembuf
