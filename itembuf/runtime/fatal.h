// The program's one fatal path: the top-level handler for the failures of failure.h.
//
// A fatal failure ends the process in this order:
//   1. the text pending on standard output is written out, whatever the device; if that write
//      fails, its EInOutError replaces the first failure;
//   2. the report goes straight to descriptor 2, unbuffered, as one write:
//        "Exception KIND in module PROGRAM at ADDRESS.\r\nMESSAGE.\r\n\r\n"
//      ADDRESS is 8 upper-case hexadecimal digits: the raising call relative to the program's
//      load address (resolve it with `addr2line -e PROGRAM ADDRESS`); PROGRAM is the program
//      file's name without its directory; the "." after MESSAGE is left out when the message
//      is empty or already ends with one;
//   3. exit status 1 (std::exit, so exit handlers and leak checkers still run).
// None of it needs the heap, nor an exception to be thrown: a failure whose exception the C++
// runtime cannot allocate (the heap exhausted since the process started) is still reported,
// by RunProgram's terminate handler.
#pragma once

#include <cstddef>

#include "itembuf/platform.h"
#include "itembuf/runtime/failure.h"

namespace itembuf {

// Formats the report of step 2 into `out`; returns its length (cut to fit `size`).
ITEMBUF_EXPORT std::size_t FormatFailureReport(const Exception& failure, char* out,
                                               std::size_t size) noexcept;

// Steps 1 to 3 for `failure`.
[[noreturn]] ITEMBUF_EXPORT void ReportFatal(const Exception& failure) noexcept;

// The program entry. First it prepares the process: SIGPIPE and SIGXFSZ are ignored where they
// are at their default action (so that a pipe without a reader and the file size limit are I/O
// errors, EPIPE and EFBIG, rather than deaths by signal), and a terminate handler reports a
// failure that could not be thrown. Then it runs `script`, writes out what standard output
// still holds and checks it. Returns 0; any failure, including std::bad_alloc, goes through
// ReportFatal and does not return. Any other exception is a bug of the script's and ends the
// process through std::terminate.
ITEMBUF_EXPORT int RunProgram(void (*script)()) noexcept;

}  // namespace itembuf
