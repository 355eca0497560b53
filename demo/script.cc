#include "script.h"

#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"

namespace itembuf::demo {

TBuffer* Buf = nullptr;
TItem* Current = nullptr;

namespace {
// One checked write statement holding only the line break.
void EndLine() {
  StdOut().WriteLn();
  CheckIO();
}

// Each new item is held by Current before it is put, so that an allocation failure in Put
// leaves it reachable rather than lost.
void PutNew(TItem* item) {
  Current = item;
  Buf->Put(Current);
}

void Fill() {
  PutNew(TItemChar::Create('A'));
  PutNew(TItemChar::Create('B'));
  PutNew(TItemChar::Create('C'));
  PutNew(TItemNum::Create(10));
  PutNew(TItemNum::Create(20));
  PutNew(TItemNum::Create(30));
}

void LookUp() {
  Current = Buf->ItemAt(1);
  TItem::Show(Current);
  Current = Buf->ItemAt(4);
  TItem::Show(Current);
  EndLine();
}

// Put(Get) three times. The item in transit is held by Current, so that a failed Put does not
// lose it.
void Rotate() {
  for (int turn = 0; turn < 3; ++turn) {
    Current = Buf->Get();
    Buf->Put(Current);
  }
}

void Drain() {
  while (Buf->Count() != 0) {
    Current = Buf->Pop();
    TItem::Show(Current);
    TItem::Free(Current);
  }
  Current = nullptr;
}

void WaitForLine() {
  StdIn().ReadLn();
  CheckIO();
}
}  // namespace

void RunScript() {
  Buf = TBuffer::Create();  // 1
  Fill();                   // 2
  TItem::Show(Buf);         // 3
  EndLine();
  LookUp();        // 4
  Buf->Reverse();  // 5
  TItem::Show(Buf);
  EndLine();
  Buf->Reverse();  // 6
  TItem::Show(Buf);
  EndLine();
  Rotate();  // 7
  TItem::Show(Buf);
  EndLine();
  Drain();       // 8
  EndLine();     // 9
  Buf->Clear();  // 10
  TItem::Free(Buf);
  Buf = nullptr;
  WaitForLine();  // 11
}

}  // namespace itembuf::demo
