// Prints a buffer holding a character and a nested buffer through the installed API.
#include <itembuf/itembuf.h>

namespace {
void Script() {
  using namespace itembuf;
  TBuffer* outer = TBuffer::Create();
  TBuffer* inner = TBuffer::Create();
  inner->Put(TItemNum::Create(1));
  inner->Put(TItemNum::Create(2));
  outer->Put(TItemChar::Create('A'));
  outer->Put(inner);
  TItem::Show(outer);
  inner->Clear();
  outer->Clear();
  TItem::Free(outer);
}
}  // namespace

int main() { return itembuf::RunProgram(Script); }
