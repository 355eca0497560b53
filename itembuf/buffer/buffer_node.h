// SPDX-License-Identifier: MIT
/// @file
/// A node of a buffer's list: itembuf::TBufferNode.

/// @struct itembuf::TBufferNode
/// TBufferNode: one link of a TBuffer's list, a plain record taken from the heap as one raw
/// block per insertion and released when its item is taken out. The node never owns `Item`.
#pragma once

#include "itembuf/platform.h"

namespace itembuf {

class TItem;

struct TBufferNode {
  TItem* Item;        ///< never nil in a buffer's list
  TBufferNode* Next;  ///< nil in the last node
};

}  // namespace itembuf
