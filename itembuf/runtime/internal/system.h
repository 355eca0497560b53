// SPDX-License-Identifier: MIT
// The runtime's one seam to the operating system: what the channels and the fatal path need of
// it, with one implementation per platform (system_posix.cc, system_windows.cc), chosen by the
// build. Nothing here allocates, throws or needs more than a little stack. Error codes are the
// system's own: errno values on POSIX, GetLastError() values on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itembuf/runtime/channel_state.h"
#include "itembuf/runtime/internal/io_result.h"
#ifndef _WIN32
// WriteAll's loop: a channel's write-out is one write(2) that writes everything, nearly always,
// and inline it reaches write(2) through no call of the runtime's own.
#include "itembuf/runtime/internal/posix_io.h"
#endif

namespace itembuf::sys {

// A device the runtime reads or writes: a file descriptor on POSIX, a HANDLE on Windows.
using THandle = std::intptr_t;
inline constexpr THandle kNoHandle = itembuf::detail::kNoHandle;

// What a handle is, found once when a channel is opened, so that the channel's operations never
// need to ask again.
struct TDevice {
  THandle Handle = kNoHandle;  // kept when it is not Open, so that its owner can still close it
  bool Open = false;           // the handle exists and is of a known type
  bool Readable = false;       // opened for reading
  bool Writable = false;       // opened for writing
  bool CharDevice = false;     // a terminal or console, the null device, ...: a line end flushes
  bool Seekable = false;       // a disk file: its offset is shared with whoever else has it open
};

enum class TStandardStream { In, Out };

// The process's standard input or output as it is now; never opens or changes anything.
TDevice StandardDevice(TStandardStream stream) noexcept;
// The device of the caller's descriptor `fd` (on Windows, a C runtime descriptor); not open
// when `fd` is not a descriptor.
TDevice DescriptorDevice(int fd) noexcept;

// Creates or truncates the file at `path` for writing. Returns 0 with `device` set, or the
// error code.
int CreateForWriting(const char* path, TDevice& device) noexcept;
// Closes a handle CreateForWriting gave; 0, or the error code.
int Close(THandle handle) noexcept;

// Writes all `size` bytes, retrying interrupted and partial writes, and waiting on a handle in
// non-blocking mode. Returns 0, or the code of the first real failure (the bytes before it are
// written), or kWroteNothing (io_result.h). Inline on POSIX.
#ifdef _WIN32
int WriteAll(THandle handle, const void* data, std::size_t size) noexcept;
#else
inline int WriteAll(THandle handle, const void* data, std::size_t size) noexcept {
  return posix::WriteAll(static_cast<int>(handle), data, size);
}
#endif

// Writes all `size` bytes as WriteAll does, but waits for a device that cannot take them only
// while `patienceMs` lasts, which each wait spends: then it gives up, with ETIMEDOUT
// (ERROR_TIMEOUT on Windows). For the fatal path's last write-outs, at most a channel's buffer
// at a time, with one patience for all of them. No clock is read: the waits are counted.
int WriteAllWithin(THandle handle, const void* data, std::size_t size, int& patienceMs) noexcept;

// One read of at most `size` bytes, retried like WriteAll. A pipe whose writing end has closed
// is at its end of input: Count 0, no error.
TReadResult ReadSome(THandle handle, void* data, std::size_t size) noexcept;

// Moves a seekable device's offset back by `count` bytes; whether it could.
bool GiveBack(THandle handle, std::size_t count) noexcept;

// The number a failure report shows for the code address `address`: its address in the file
// that holds it as that file was linked, which is what addr2line -e FILE takes.
std::uintptr_t ReportedCodeAddress(const void* address) noexcept;

// The name of the program file without its directory, written at `out` (NUL-terminated, cut to
// `size` - 1 bytes, which it may use as room to find the name); returns its length. Bytes below
// 32, and 127, are written as '?', so that the name cannot break the report's lines.
// REQUIRES: size >= 1.
std::size_t ProgramFileName(char* out, std::size_t size) noexcept;

// Writes `size` bytes straight to standard error, in one write when it can; nothing is told of
// a failure.
void WriteToStandardError(const char* data, std::size_t size) noexcept;
// Ends the process with status 1 at once: no exit handlers, no flush.
[[noreturn]] void ExitAtOnce() noexcept;
// Sleeps for about `milliseconds`.
void Sleep(int milliseconds) noexcept;
// Waits for ever, for another thread that is ending the process.
[[noreturn]] void WaitForExit() noexcept;

// What program entry changed in the process's dispositions, to put back when it returns.
struct TEntryChanges {
#ifdef _WIN32
  unsigned ErrorMode = 0;    // the process's error mode before (SetErrorMode)
  int ErrorOutput = 0;       // where the C runtime's error messages went (_set_error_mode)
  unsigned ReportFault = 0;  // the abort behaviour's _CALL_REPORTFAULT bit, where there is one
#else
  unsigned IgnoredSignals = 0;  // which of SIGPIPE and SIGXFSZ entry set to be ignored
#endif
};
// Sets what a program's run needs: on POSIX, SIGPIPE and SIGXFSZ ignored where they are at
// their default action (so that they are I/O errors); on Windows, no error dialog of any kind.
TEntryChanges EnterProgram() noexcept;
// Puts back what EnterProgram changed and is still as it left it: a disposition the program
// has set since stays.
void LeaveProgram(TEntryChanges changes) noexcept;

// ---- The process's edges: what the runtime defines and the system layer runs
// Each is registered when the library is loaded, before the program's static objects are made
// (they may start threads, fork or register exit handlers of their own), by the means the
// platform has; the runtime never registers anything itself.

// Run before each fork, and after it in the parent and in the child (pthread_atfork); a library
// that is unloaded takes them with it. Windows has no fork: they never run there.
void BeforeFork() noexcept;
void AfterForkInParent() noexcept;
void AfterForkInChild() noexcept;
// Run once when the process ends through exit (a return from main among them), after the
// program's exit handlers and static destructors, whenever they were registered.
void AtProcessEnd() noexcept;
// Run at the end of each thread that WatchThreadEnd was given `data` on, on that thread, before
// the C library gives its storage to another thread (never for the thread that ends the
// process). A program's own thread-end code may run before or after it and use the library.
void AtThreadEnd(void* data) noexcept;
// Has AtThreadEnd(data) run at this thread's end, instead of what was given before; false when
// the system cannot (no key or slot for it, no memory for this thread's). The module that holds
// the library stays loaded from then on, so that no thread's end calls into an unloaded one.
bool WatchThreadEnd(void* data) noexcept;

}  // namespace itembuf::sys
