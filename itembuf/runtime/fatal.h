// SPDX-License-Identifier: MIT
/// @file
/// The program's one fatal path, and the program entry that turns the library's failures into
/// it.
///
/// A fatal failure ends the process in this order:
///   1. the text pending on standard output is written out, whatever the device; if that write
///      fails, its EInOutError replaces the first failure;
///   2. the report goes straight to standard error, unbuffered, as one write:
///        "Exception KIND in module PROGRAM at ADDRESS.\r\nMESSAGE.\r\n\r\n"
///      ADDRESS is 8 upper-case hexadecimal digits: the raising call's address as linked in the
///      file that holds it (resolve it with `addr2line -e FILE ADDRESS`): on Linux its offset from
///      the file's load address, on Windows the image base plus that offset, its low 32 bits;
///      PROGRAM is the program file's name without its directory, with bytes below 32 and 127
///      written as '?'; the "." after MESSAGE is left out when the message is empty or already
///      ends with one;
///   3. what the failing thread's own output channels hold (those it opened, with the
///      descriptor constructor or Open) is written out, their failures not told; another
///      thread's channels are left as they are, as it may be writing to them. A channel whose
///      opening thread has ended belongs to no thread: no later thread's fatal path writes it
///      out, whoever uses it since. After the report, so that a channel that fails or waits
///      cannot lose or delay it. A reader of these channels gets 0.2 s in all: what a slow or
///      absent reader has not taken by then is lost;
///   4. exit status 1, at once (_exit; on Windows TerminateProcess, since _exit is ExitProcess,
///      which runs every DLL's detach code): nothing else of the program runs after the report
///      on this thread. No exit handler (atexit), at_quick_exit handler or static destructor
///      runs, nor a leak checker or a coverage writer that works from one; other threads end
///      where they are. So nothing that runs after the report can wait on the failing frames'
///      locks, or on a thread that is parked or failing too.
/// None of it needs the heap, an exception or more than a few hundred bytes of stack.
///
/// Several threads may fail at once: one of them reports, the others wait for the end (a
/// thread that cannot wait, its wait refused by a system-call filter, ends alone).
///
/// Once a failure has claimed the report, the process ends with status 1 whatever another
/// thread does. A thread that returns from main or calls exit meanwhile runs the program's exit
/// handlers and static destructors, then ends the process with status 1 as soon as the report
/// is written (or after 30 s, if a standard error nobody reads holds it up). Nothing of this is
/// registered at the failure: it was when the library was loaded, so it needs no heap and
/// cannot be refused. What ends the process first: another thread's _exit or quick_exit, and
/// abort() (std::terminate among its callers, such as an exception that escapes a std::thread),
/// which ends it by SIGABRT, without the report. A thread already writing out C stdio at the end
/// of exit when the failure comes ends the process with its own status if it finishes before
/// the report is written.
///
/// Across fork (POSIX): the child has only the thread that forked, and starts with every lock
/// of the library free, whatever another thread held at the fork (a fork waits for the few
/// stores or system calls each is held for). The RunProgram calls and the channels of the
/// threads it lacks are not its own (their channels belong to no thread in it): when none of its
/// own runs, the dispositions they changed are put back in it, and its own calls enter and leave as
/// in a new process. A child forked while another thread reports has nothing of that report: it
/// ends with its own status, or reports its own failure. A fork while the failing thread writes out
/// its channels (step 3) waits for the end of the process.
///
/// What the program's own streams hold is not written out: C stdio (printf, a FILE's buffer)
/// and iostreams (std::cout) keep their text in buffers of their own, which _exit drops, and
/// writing them out there could wait on a lock another thread holds. A program that mixes them
/// with the library's channels flushes them itself before a statement that may fail
/// (`std::fflush(nullptr)`, `std::cout.flush()`), or writes through StdOut().
#pragma once

#include <cstddef>

#include "itembuf/platform.h"
#include "itembuf/runtime/failure.h"

namespace itembuf {

/// Room for any report: the program's path is read into the buffer on the way.
inline constexpr std::size_t kReportBufferSize = 4096 + 512;

/// Formats the report of step 2 into `out`, cut to `size` - 1 bytes and NUL-terminated; returns
/// its length. Given less than kReportBufferSize, the program may be named as execve was given
/// it rather than by its running file. REQUIRES: size >= 1.
ITEMBUF_EXPORT std::size_t FormatFailureReport(const Exception& failure, char* out,
                                               std::size_t size) noexcept;

/// Steps 1 to 4 for `failure`. One thread reports: another thread that fails meanwhile waits
/// for the end.
[[noreturn]] ITEMBUF_EXPORT void ReportFatal(const Exception& failure) noexcept;

/// The program entry: runs `script` on this thread so that every failure the library raises on
/// it is reported where it is raised (failure.h). Around the script, SIGPIPE and SIGXFSZ are
/// ignored where they are at their default action, so that a pipe without a reader and the file
/// size limit are I/O errors (32, EPIPE, and 27, EFBIG) rather than deaths by signal; on
/// Windows, the error mode shows no dialog and abort() writes its message to standard error. After
/// the script it writes out what standard output still holds, and reports a failure of that write.
/// Returns 0; a failure does not return. A failure the script throws itself (an Exception, or
/// std::bad_alloc as EOutOfMemory) is reported too, by a library built with exceptions; any
/// other exception ends the process through std::terminate. Calls may nest, and may run on several
/// threads at once: the first call to enter changes the dispositions (and the error mode), and the
/// last to return puts back what it changed, so that while any call runs in the process they stay
/// as a running program needs them.
ITEMBUF_EXPORT int RunProgram(void (*script)()) noexcept;

}  // namespace itembuf
