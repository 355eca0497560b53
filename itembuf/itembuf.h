// SPDX-License-Identifier: MIT
/// @file
/// The public API of the itembuf library in one header: items, the buffer, and the runtime
/// layer they print through.
#pragma once

#include "itembuf/buffer/buffer.h"         // IWYU pragma: export
#include "itembuf/items/compare_result.h"  // IWYU pragma: export
#include "itembuf/items/item.h"            // IWYU pragma: export
#include "itembuf/items/item_char.h"       // IWYU pragma: export
#include "itembuf/items/item_num.h"        // IWYU pragma: export
#include "itembuf/items/owned.h"           // IWYU pragma: export
#include "itembuf/platform.h"              // IWYU pragma: export
#include "itembuf/runtime/contract.h"      // IWYU pragma: export
#include "itembuf/runtime/failure.h"       // IWYU pragma: export
#include "itembuf/runtime/fatal.h"         // IWYU pragma: export
#include "itembuf/runtime/heap.h"          // IWYU pragma: export
#include "itembuf/runtime/io_error.h"      // IWYU pragma: export
#include "itembuf/runtime/std_channels.h"  // IWYU pragma: export
#include "itembuf/runtime/text_in.h"       // IWYU pragma: export
#include "itembuf/runtime/text_out.h"      // IWYU pragma: export
#include "itembuf/version.h"               // IWYU pragma: export

/// @namespace itembuf
/// Everything of the library: the items (TItem, TItemChar, TItemNum), the buffer (TBuffer),
/// and the runtime they print through: the text channels (TTextOut, TTextIn, StdOut(),
/// StdIn()), the pending I/O error (CheckIO()), the heap (GetMem(), FreeMem()), the failures
/// (EInOutError, EOutOfMemory, EAbstractError) and the program entry (RunProgram()).
