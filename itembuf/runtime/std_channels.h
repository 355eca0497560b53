// SPDX-License-Identifier: MIT
/// @file
/// The process's standard channels, taken from descriptors 1 and 0 when first used.
///
/// Descriptors 0 and 1 are looked at once, before the process opens any file of its own, and
/// what was seen then is what the standard channels use: a descriptor that was closed or could
/// not be used in its direction stays unusable even if a later open(2) reuses its number. Writes
/// to an unusable standard output record I/O error 105, reads from an unusable standard input
/// I/O error 104.
///
/// Standard output keeps its own buffer: output written to descriptor 1 by other means (printf,
/// std::cout, write(2)) is not in it, and arrives before whatever StdOut() still holds. Mixing
/// them reorders the output unless StdOut().Flush() comes before each switch.
#pragma once

#include "itembuf/platform.h"
#include "itembuf/runtime/text_in.h"
#include "itembuf/runtime/text_out.h"

namespace itembuf {

/// Standard output, with its 128-byte buffer. Lives until the process ends: it is never
/// destroyed, so exit handlers (atexit) and destructors of static objects may print to it, and
/// what it still holds when they have run is written out after the last of them, as a C
/// stream's buffer is; a failure of that write-out is not reported. The fatal path (fatal.h) writes
/// it out before its report instead.
///
/// What comes too late for that write-out: on ELF it is the library's destructor function at
/// priority 101, which runs after every exit handler and static destructor and after destructor
/// functions of priority 102 and later, but in no set order with the program's own at 101 or
/// below; text those leave in StdOut() may stay unwritten, so they flush it themselves. On
/// Windows it is an exit handler registered as the library is loaded, before the program's
/// static objects are made: a handler registered earlier than that, or a DLL's detach code,
/// comes after it.
///
/// A forked child (POSIX) gets a copy of what it holds, as of a C stream: text written before
/// the fork and not yet flushed is written by both processes unless one flushes first.
ITEMBUF_EXPORT TTextOut& StdOut() noexcept;

/// Standard input. Lives until the process ends, never destroyed, as standard output.
ITEMBUF_EXPORT TTextIn& StdIn() noexcept;

}  // namespace itembuf
