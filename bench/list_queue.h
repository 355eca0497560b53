// SPDX-License-Identifier: MIT
// The std::forward_list baseline of a queue: a list kept with an iterator to its last element,
// so that appending at the back takes constant time, as the buffer's tail does.
#pragma once

#include <forward_list>

#include "itembuf/items/item.h"

namespace itembuf::bench {

struct TListQueue {
  std::forward_list<TItem*> List;
  std::forward_list<TItem*>::iterator Tail = List.before_begin();
  void Put(TItem* item) { Tail = List.insert_after(Tail, item); }
  TItem* Get() {
    TItem* item = List.front();
    List.pop_front();
    if (List.empty()) Tail = List.before_begin();
    return item;
  }
};

}  // namespace itembuf::bench
