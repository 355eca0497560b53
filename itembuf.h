// The public API of the itembuf library in one header: items, the buffer, and the runtime
// layer they print through.
#pragma once

#include "buffer/buffer.h"         // IWYU pragma: export
#include "items/compare_result.h"  // IWYU pragma: export
#include "items/item.h"            // IWYU pragma: export
#include "items/item_char.h"       // IWYU pragma: export
#include "items/item_num.h"        // IWYU pragma: export
#include "runtime/failure.h"       // IWYU pragma: export
#include "runtime/fatal.h"         // IWYU pragma: export
#include "runtime/heap.h"          // IWYU pragma: export
#include "runtime/io_error.h"      // IWYU pragma: export
#include "runtime/std_channels.h"  // IWYU pragma: export
#include "runtime/text_in.h"       // IWYU pragma: export
#include "runtime/text_out.h"      // IWYU pragma: export
