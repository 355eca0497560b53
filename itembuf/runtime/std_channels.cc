// SPDX-License-Identifier: MIT
#include "itembuf/runtime/std_channels.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "itembuf/runtime/internal/made_once.h"
#include "itembuf/runtime/internal/standard_devices.h"
#include "itembuf/runtime/internal/yield_lock.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
// The channels live in storage of their own and are never destroyed, so that an exit handler or
// a static destructor may still use them, whenever it was registered.
alignas(TTextOut) unsigned char gStdOutStorage[sizeof(TTextOut)];
alignas(TTextIn) unsigned char gStdInStorage[sizeof(TTextIn)];

// Each channel once it is made; standard output's also for the write-out at exit.
constinit std::atomic<TTextOut*> gMadeStdOut{nullptr};
constinit std::atomic<TTextIn*> gMadeStdIn{nullptr};

// What exit handlers and static destructors left buffered is written out after them, as a C
// stream's buffer is. Its failure is not reported: the process is ending with the status it
// was given, and an error left pending by an earlier statement no longer keeps the text back.
void WriteOutStdOutAtExit() noexcept {
  if (TTextOut* channel = gMadeStdOut.load(std::memory_order_acquire)) {
    ClearIOError();
    (void)channel->Flush();
  }
}

#ifdef _WIN32
// mingw's C runtime runs a module's destructor functions before the exit handlers registered
// after them, static destructors among them: the write-out is an exit handler registered when
// the library is loaded, before the program's static objects are made and its handlers
// registered, so it runs after them.
void RegisterWriteOutAtExit() noexcept { (void)std::atexit(WriteOutStdOutAtExit); }
#if defined(_MSC_VER) && !defined(__clang__)
}  // namespace
// MSVC's C runtime calls the initializers in .CRT$XCT before those in .CRT$XCU, where the
// program's static objects are made. External and named to the linker, so that it is kept.
#pragma section(".CRT$XCT", read)
extern "C" __declspec(allocate(".CRT$XCT")) void (*const itembuf_register_write_out_at_exit)() =
    [] { RegisterWriteOutAtExit(); };
#pragma comment(linker, "/include:itembuf_register_write_out_at_exit")
namespace {
#else
// 101: the first priority a program may use.
[[gnu::constructor(101)]] void RegisterWriteOutAtLoad() noexcept { RegisterWriteOutAtExit(); }
#endif
#else
// On ELF a module's destructor functions run after every exit handler (static destructors are
// such handlers), and at priority 101 after the module's other destructor functions; a handler
// registered at start would cost every run the C library's registration.
[[gnu::destructor(101)]] void WriteOutStdOutAtExitOfTheModule() noexcept { WriteOutStdOutAtExit(); }
#endif
}  // namespace

// Made from the devices seen at the first look, through the channels' private constructors.
TTextOut& StdOut() noexcept {
  return MadeOnce(gMadeStdOut, gRuntimeLocks.Making,
                  []() noexcept { return new (gStdOutStorage) TTextOut(StandardDevices().Out); });
}

TTextIn& StdIn() noexcept {
  return MadeOnce(gMadeStdIn, gRuntimeLocks.Making,
                  []() noexcept { return new (gStdInStorage) TTextIn(StandardDevices().In); });
}

}  // namespace itembuf
