// SPDX-License-Identifier: MIT
// A plugin built on itembuf: prints a buffer of two items to standard output and returns the
// process status RunProgram gives; and opens and closes a channel on the calling thread.
#include <itembuf/itembuf.h>

namespace {
void Script() {
  using namespace itembuf;
  const TOwned<TBuffer> buffer(TBuffer::Create());
  const TOwned<> a(TItemChar::Create('A')), seven(TItemNum::Create(7));
  buffer->Put(a.get());
  buffer->Put(seven.get());
  TItem::Show(buffer.get());
}
}  // namespace

extern "C" __attribute__((visibility("default"))) int RunPlugin() {
  return itembuf::RunProgram(Script);
}

extern "C" __attribute__((visibility("default"))) int WriteToTheNullDevice() {
  itembuf::TTextOut out;
  out.Open("/dev/null");
  out.WriteStr("from the plugin").WriteLn();
  out.Close();
  const int error = itembuf::PendingIOError();
  itembuf::ClearIOError();
  return error;
}
