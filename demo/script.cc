// SPDX-License-Identifier: MIT
#include "demo/script.h"

#include "itembuf/buffer/buffer.h"

#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"

namespace itembuf::demo {

namespace {
// The program-level variables, nil before the script starts.
TBuffer* Buf = nullptr;    // the one buffer of the run
TItem* Current = nullptr;  // the item last created, looked up or taken out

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

// The buffer's own two lines, then an empty line.
void ShowBuffer() {
  TItem::Show(Buf);
  EndLine();
}

void ReverseAndShow() {
  Buf->Reverse();
  ShowBuffer();
}

// The buffer is empty by now: Clear releases nothing, and Free releases the buffer.
void Release() {
  Buf->Clear();
  TItem::Free(Buf);
  Buf = nullptr;
}

void WaitForLine() {
  StdIn().ReadLn();
  CheckIO();
}
}  // namespace

void RunScript() {
  Buf = TBuffer::Create();
  Fill();
  ShowBuffer();
  LookUp();
  ReverseAndShow();
  ReverseAndShow();
  Rotate();
  ShowBuffer();
  Drain();
  EndLine();
  Release();
  WaitForLine();
}

}  // namespace itembuf::demo
