// SPDX-License-Identifier: MIT
#include "itembuf/format.h"

#include <new>
#include <ostream>

#include "itembuf/runtime/io_error.h"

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

// Over a string of its own, which is returned as it is, not copied out of a TStringOut.
std::string ToString(const TItem& item) {
  std::string text;
  {
    TTextOut channel(&TStringOut::Append, &text);
    item.Print(channel);
    channel.Flush();
  }
  CheckIO();
  return text;
}

std::ostream& operator<<(std::ostream& out, const TItem& item) { return out << ToString(item); }

}  // namespace itembuf
