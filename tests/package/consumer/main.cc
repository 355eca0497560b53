// SPDX-License-Identifier: MIT
// A consumer of itembuf: items, a nested buffer, range-for over a buffer, the standard output
// channel, the version, the pending error shared by the program and the library (a DLL on
// Windows), and RunProgram's fatal path around all of it.
#include <itembuf/itembuf.h>

#include <cstdint>
#include <cstring>

namespace {
void Script() {
  using namespace itembuf;
  TBuffer* outer = TBuffer::Create();
  TBuffer* inner = TBuffer::Create();
  inner->Put(TItemNum::Create(1));
  inner->Put(TItemNum::Create(-2));
  outer->Put(TItemChar::Create('A'));
  outer->Put(inner);
  TItem::Show(outer);

  std::int32_t sum = 0;
  for (const TItem* item : *inner) sum += static_cast<const TItemNum*>(item)->Value;
  const bool sameVersion = std::strcmp(LibraryVersion(), ITEMBUF_VERSION_STRING) == 0;
  StdOut().WriteStr("sum=").WriteInt(sum).WriteStr(" version=").WriteStr(LibraryVersion());
  StdOut().WriteStr(sameVersion ? "" : " (headers differ)").WriteLn();
  CheckIO();

  inner->Clear();
  outer->Clear();
  TItem::Free(outer);
}
}  // namespace

int main() {
  // Set in the library, read inline here, cleared there: one pending error for the thread.
  itembuf::SetIOError(5);
  const bool shared = itembuf::PendingIOError() == 5;
  itembuf::ClearIOError();
  if (!shared || itembuf::PendingIOError() != 0) return 3;
  return itembuf::RunProgram(Script);
}
