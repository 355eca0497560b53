// SPDX-License-Identifier: MIT
// The system seam on 64-bit Windows: the process's standard handles, the Win32 file calls, and
// the PE image the failing code was loaded from.
#include <io.h>
#ifdef __MINGW32__
#include <pthread.h>
#endif
#include <stdlib.h>
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "itembuf/runtime/internal/system.h"
#include "itembuf/runtime/internal/text_builder.h"
#include "itembuf/runtime/internal/windows_io.h"

namespace itembuf::sys {

namespace {
HANDLE Native(THandle handle) noexcept { return reinterpret_cast<HANDLE>(handle); }

// The type of a handle is all Windows tells cheaply; it does not say whether the handle was
// opened for reading or writing, so a handle of the wrong direction fails at its first read or
// write with the system's code (5, access denied).
TDevice Probe(HANDLE handle) noexcept {
  TDevice device;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return device;
  device.Handle = reinterpret_cast<THandle>(handle);
  const DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) return device;
  device.Open = device.Readable = device.Writable = true;
  device.CharDevice = type == FILE_TYPE_CHAR;
  device.Seekable = type == FILE_TYPE_DISK;
  return device;
}
}  // namespace

// ---- Devices

TDevice DescriptorDevice(int fd) noexcept {
  // -2 is a descriptor of the C runtime that has no stream behind it.
  const intptr_t handle = fd >= 0 ? ::_get_osfhandle(fd) : -1;
  return handle == -1 || handle == -2 ? TDevice{} : Probe(reinterpret_cast<HANDLE>(handle));
}

TDevice StandardDevice(TStandardStream stream) noexcept {
  return Probe(
      ::GetStdHandle(stream == TStandardStream::In ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE));
}

// The path is UTF-8, as on every platform: converted to UTF-16 on the stack, where the A
// function would read it in the ANSI code page (and convert on the process heap).
int CreateForWriting(const char* path, TDevice& device) noexcept {
  constexpr int kUnits = 4096;  // a path, its terminator included, of at most 4095 UTF-16 units
  wchar_t wide[kUnits];
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kUnits) == 0) {
    const DWORD error = ::GetLastError();
    // A path too long for the buffer is ERROR_FILENAME_EXCED_RANGE, as CreateFile says of one.
    return static_cast<int>(error == ERROR_INSUFFICIENT_BUFFER ? ERROR_FILENAME_EXCED_RANGE
                                                               : error);
  }
  // Not inherited by child processes, as O_CLOEXEC on POSIX.
  const HANDLE file =
      ::CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  device = Probe(file);
  return 0;
}

int Close(THandle handle) noexcept {
  return ::CloseHandle(Native(handle)) ? 0 : static_cast<int>(::GetLastError());
}

// ---- Reading and writing

int WriteAll(THandle handle, const void* data, std::size_t size) noexcept {
  return windows::WriteAll(Native(handle), data, size);
}

TReadResult ReadSome(THandle handle, void* data, std::size_t size) noexcept {
  DWORD got = 0;
  if (::ReadFile(Native(handle), data, windows::Chunk(size), &got, nullptr)) return {got, 0};
  const DWORD error = ::GetLastError();
  // ERROR_BROKEN_PIPE: the writing end has closed. ERROR_HANDLE_EOF: a read at the end of a
  // file that some devices report as an error rather than as 0 bytes.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
  return {0, static_cast<int>(error)};
}

bool GiveBack(THandle handle, std::size_t count) noexcept {
  LARGE_INTEGER back;
  back.QuadPart = -static_cast<LONGLONG>(count);
  return ::SetFilePointerEx(Native(handle), back, nullptr, FILE_CURRENT) != 0;
}

// ---- The program file

namespace {
// Reads `size` bytes at `offset` of `file`; whether all came.
bool ReadAt(HANDLE file, std::uint32_t offset, void* data, DWORD size) noexcept {
  OVERLAPPED at{};
  at.Offset = offset;
  DWORD got = 0;
  return ::ReadFile(file, data, size, &got, &at) && got == size;
}

// The image base the module's file names: the base it was linked for. The mapped header's copy
// is no help: the loader rewrites it when it relocates the image (Windows relocates every image
// linked with DYNAMIC_BASE; wine does not). Falls back to the mapped header when the file
// cannot be read. It asks the loader for the file's name: never on the fatal path, where
// another thread may hold the loader's lock (inside a DLL's DllMain).
std::uintptr_t MappedImageBase(const void* module) noexcept {
  const auto* image = static_cast<const unsigned char*>(module);
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, image, sizeof dos);
  IMAGE_NT_HEADERS headers;
  std::memcpy(&headers, image + dos.e_lfanew, sizeof headers);
  return static_cast<std::uintptr_t>(headers.OptionalHeader.ImageBase);
}

std::uintptr_t LinkedImageBase(HMODULE module) noexcept {
  std::uintptr_t base = MappedImageBase(module);
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return base;
  const HANDLE file =
      ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return base;
  LONG newHeader = 0;
  ULONGLONG linked = 0;
  constexpr auto kDosNewHeader = offsetof(IMAGE_DOS_HEADER, e_lfanew);
  constexpr auto kImageBase = offsetof(IMAGE_NT_HEADERS64, OptionalHeader.ImageBase);
  if (ReadAt(file, kDosNewHeader, &newHeader, sizeof newHeader) && newHeader > 0 &&
      ReadAt(file, static_cast<std::uint32_t>(newHeader) + kImageBase, &linked, sizeof linked)) {
    base = static_cast<std::uintptr_t>(linked);
  }
  ::CloseHandle(file);
  return base;
}

// The modules a failure's address is nearly always in, the program's and the library's own
// (the same one when the library is linked in), with their image bases as linked: found when
// the library is loaded, so that the fatal path asks the loader nothing.
struct TKnownModule {
  const void* Base = nullptr;
  std::uintptr_t LinkedBase = 0;
};
TKnownModule gProgramModule;
TKnownModule gLibraryModule;

TKnownModule Known(HMODULE module) noexcept {
  if (module == nullptr) return {};
  return {module, LinkedImageBase(module)};
}

void PrepareModules() noexcept {
  gProgramModule = Known(::GetModuleHandleW(nullptr));
  HMODULE library = nullptr;
  if (::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&PrepareModules), &library)) {
    gLibraryModule = Known(library);
  }
}
}  // namespace

// A PE image is linked for the image base its file names and loaded wherever the system
// chooses; addr2line takes the address as linked: that base plus the offset from where the
// image was loaded. The image is found by VirtualQuery, which takes no lock of the loader's.
std::uintptr_t ReportedCodeAddress(const void* address) noexcept {
  const auto raw = reinterpret_cast<std::uintptr_t>(address);
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(address, &region, sizeof region) == 0 || region.Type != MEM_IMAGE ||
      region.AllocationBase == nullptr) {
    return raw;
  }
  const void* module = region.AllocationBase;
  std::uintptr_t linked = 0;
  if (module == gProgramModule.Base) {
    linked = gProgramModule.LinkedBase;
  } else if (module == gLibraryModule.Base) {
    linked = gLibraryModule.LinkedBase;
  } else {
    linked = MappedImageBase(module);  // another DLL's code: as mapped
  }
  return raw - reinterpret_cast<std::uintptr_t>(module) + linked;
}

// The name comes in UTF-16 and is written in UTF-8. The A functions would convert to the ANSI
// code page on the process heap, which the fatal path must not need.
std::size_t ProgramFileName(char* out, std::size_t size) noexcept {
  wchar_t wide[MAX_PATH];  // a file name is at most 255 UTF-16 units
  const DWORD units = ::K32GetModuleBaseNameW(::GetCurrentProcess(), nullptr, wide, MAX_PATH);
  char name[4 * MAX_PATH];
  const int bytes = units == 0 ? 0
                               : ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(units),
                                                       name, sizeof name, nullptr, nullptr);
  return CopyPrintable(std::string_view(name, bytes > 0 ? static_cast<std::size_t>(bytes) : 0), out,
                       size);
}

// ---- The fatal path

void WriteToStandardError(const char* data, std::size_t size) noexcept {
  const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  (void)WriteAll(reinterpret_cast<THandle>(error), data, size);
}

// TerminateProcess, as Microsoft advises when the state of the other threads is unknown: _exit
// is ExitProcess, which ends the other threads first and then runs every DLL's detach code and
// static destructors, which may wait on a lock an ended thread held. Nothing of the program
// runs after the report.
void ExitAtOnce() noexcept {
  (void)::TerminateProcess(::GetCurrentProcess(), 1);
  ::_exit(1);  // not reached
}

void Sleep(int milliseconds) noexcept { ::Sleep(static_cast<DWORD>(milliseconds)); }

void WaitForExit() noexcept {
  for (;;) ::Sleep(INFINITE);
}

// ---- Program entry

namespace {
using TSetAbortBehavior = unsigned(__cdecl*)(unsigned flags, unsigned mask);

// The C runtime module the library uses (the UCRT, or msvcrt), found by a function of its own;
// nil when the loader cannot tell.
HMODULE CRuntimeModule() noexcept {
  HMODULE runtime = nullptr;
  return ::GetModuleHandleExW(
             GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
             reinterpret_cast<LPCWSTR>(&::_set_error_mode), &runtime)
             ? runtime
             : nullptr;
}

// The C runtime's _set_abort_behavior, where the runtime the library uses has one: the UCRT
// does, the msvcrt of mingw (and wine's) does not.
TSetAbortBehavior SetAbortBehavior() noexcept {
  const HMODULE runtime = CRuntimeModule();
  if (runtime == nullptr) return nullptr;
  // Through a pointer to a function of no type, as GetProcAddress's own result must be cast.
  const auto found = reinterpret_cast<void (*)()>(::GetProcAddress(runtime, "_set_abort_behavior"));
  return reinterpret_cast<TSetAbortBehavior>(found);
}
}  // namespace

// A console program shows no dialog: none for a missing disk or file the system looks for
// (critical errors), none for a fault (Windows Error Reporting), and the C runtime's abort()
// message goes to standard error rather than to a message box; an abort() reports no fault to
// Windows Error Reporting either (the UCRT's _CALL_REPORTFAULT), and still writes its message.
TEntryChanges EnterProgram() noexcept {
  constexpr UINT kNoDialogs =
      SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
  const UINT previous = ::GetErrorMode();
  ::SetErrorMode(previous | kNoDialogs);
  const int previousOutput = ::_set_error_mode(_OUT_TO_STDERR);
  TEntryChanges changes;
  changes.ErrorMode = previous;
  changes.ErrorOutput = previousOutput;
  if (const TSetAbortBehavior set = SetAbortBehavior()) {
    changes.ReportFault = set(0, _CALL_REPORTFAULT) & _CALL_REPORTFAULT;
  }
  return changes;
}

void LeaveProgram(TEntryChanges changes) noexcept {
  ::SetErrorMode(changes.ErrorMode);
  ::_set_error_mode(changes.ErrorOutput);
  if (const TSetAbortBehavior set = SetAbortBehavior()) set(changes.ReportFault, _CALL_REPORTFAULT);
}

// ---- The fatal path's bounded write

namespace {
// NtQueryInformationFile, which tells the room left in a pipe: looked up when the library is
// loaded, so that the fatal path asks the loader nothing.
struct TIoStatusBlock {
  union {
    LONG Status;
    void* Pointer;
  };
  ULONG_PTR Information;
};
struct TPipeLocalInformation {
  ULONG NamedPipeType, NamedPipeConfiguration, MaximumInstances, CurrentInstances, InboundQuota,
      ReadDataAvailable, OutboundQuota, WriteQuotaAvailable, NamedPipeState, NamedPipeEnd;
};
using TQueryInformationFile = LONG(WINAPI*)(HANDLE, TIoStatusBlock*, void*, ULONG, int);
constexpr int kFilePipeLocalInformation = 24;
TQueryInformationFile gQueryInformationFile = nullptr;

void PrepareQueries() noexcept {
  if (const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
    const auto found =
        reinterpret_cast<void (*)()>(::GetProcAddress(ntdll, "NtQueryInformationFile"));
    gQueryInformationFile = reinterpret_cast<TQueryInformationFile>(found);
  }
}

// Whether the pipe has room for `size` bytes now; true when that cannot be told.
bool PipeHasRoom(HANDLE pipe, std::size_t size) noexcept {
  if (gQueryInformationFile == nullptr) return true;
  TIoStatusBlock status{};
  TPipeLocalInformation pipeInfo{};
  if (gQueryInformationFile(pipe, &status, &pipeInfo, sizeof pipeInfo, kFilePipeLocalInformation) <
      0) {
    return true;
  }
  return pipeInfo.WriteQuotaAvailable >= size;
}
}  // namespace

// WriteFile waits on a full pipe for as long as its reader takes: the room is looked at first,
// a millisecond of patience at a time.
int WriteAllWithin(THandle handle, const void* data, std::size_t size, int& patienceMs) noexcept {
  const HANDLE native = Native(handle);
  if (::GetFileType(native) == FILE_TYPE_PIPE) {
    while (!PipeHasRoom(native, size)) {
      if (patienceMs <= 0) return ERROR_TIMEOUT;
      ::Sleep(1);
      --patienceMs;
    }
  }
  return WriteAll(handle, data, size);
}

// ---- The process's edges

// Windows has no fork: BeforeFork and the others are never run.
//
// AtProcessEnd goes into the C runtime's own table of exit handlers, which exit runs before
// ExitProcess ends the other threads, whichever module the library is: a DLL's atexit would put
// it in the DLL's own table, run at its detach, after ExitProcess has ended the reporting
// thread. Registered when the library is loaded, before the program's static objects are made
// and its handlers registered, it runs after them. A DLL that put a handler there stays loaded
// to the end of the process (pinned), so that the handler is never left pointing nowhere.
namespace {
// Keeps the module that holds the library loaded to the end of the process: a DLL's code that
// the C runtime or the end of a thread will call must not be unloaded first.
void PinThisModule() noexcept {
  HMODULE self = nullptr;
  (void)::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&PinThisModule), &self);
}

int __cdecl AtProcessEndOnExit() {
  AtProcessEnd();
  return 0;
}

bool RegisterInTheRuntimesTable() noexcept {
  const HMODULE runtime = CRuntimeModule();
  if (runtime == nullptr) return false;
  // The UCRT's process-wide registration, or msvcrt's _onexit, which mingw's own atexit calls
  // only from a program.
  using TCrtAtExit = int(__cdecl*)(void(__cdecl*)());
  using TOnExit = _onexit_t(__cdecl*)(_onexit_t);
  if (const auto crtAtExit = reinterpret_cast<TCrtAtExit>(
          reinterpret_cast<void (*)()>(::GetProcAddress(runtime, "_crt_atexit")))) {
    if (crtAtExit([] { AtProcessEnd(); }) != 0) return false;
  } else if (const auto onExit = reinterpret_cast<TOnExit>(
                 reinterpret_cast<void (*)()>(::GetProcAddress(runtime, "_onexit")))) {
    if (onExit(AtProcessEndOnExit) == nullptr) return false;
  } else {
    return false;
  }
  PinThisModule();
  return true;
}

void RunAtThreadEnd(void* data) {
  if (data != nullptr) AtThreadEnd(data);
}

#ifdef __MINGW32__
// mingw's threads end through winpthreads, which frees the thread-locals of g++ (emulated, on
// the heap) with its keys' destructors, in the order the keys were made, before the system's
// own thread-end callbacks run: AtThreadEnd goes in a key made at load, ahead of those.
pthread_key_t gThreadEndKey{};
bool gHasThreadEndKey = false;

void PrepareThreadEnds() noexcept {
  gHasThreadEndKey = ::pthread_key_create(&gThreadEndKey, RunAtThreadEnd) == 0;
}
bool SetThreadEnd(void* data) noexcept {
  return gHasThreadEndKey && ::pthread_setspecific(gThreadEndKey, data) == 0;
}
#else
// The fiber-local slot whose callback runs AtThreadEnd, at the end of each thread that set it.
DWORD gThreadEndSlot = FLS_OUT_OF_INDEXES;

void NTAPI RunAtThreadEndOfFiber(void* data) { RunAtThreadEnd(data); }

void PrepareThreadEnds() noexcept { gThreadEndSlot = ::FlsAlloc(RunAtThreadEndOfFiber); }
bool SetThreadEnd(void* data) noexcept {
  return gThreadEndSlot != FLS_OUT_OF_INDEXES && ::FlsSetValue(gThreadEndSlot, data) != FALSE;
}
#endif

void PrepareAtLoad() noexcept {
  PrepareModules();
  PrepareQueries();
  PrepareThreadEnds();
  if (!RegisterInTheRuntimesTable()) (void)std::atexit(AtProcessEnd);
}
}  // namespace

// What runs at a thread's end is this module's code: a DLL that holds the library stays loaded
// (pinned) from the first thread it watches, so that no thread's end calls into an unloaded one.
bool WatchThreadEnd(void* data) noexcept {
  static constinit std::atomic<bool> pinned{false};
  if (!pinned.exchange(true, std::memory_order_relaxed)) PinThisModule();
  return SetThreadEnd(data);
}

#if defined(_MSC_VER) && !defined(__clang__)
// MSVC's C runtime calls the initializers in .CRT$XCT before those in .CRT$XCU, where the
// program's static objects are made. External and named to the linker, so that it is kept.
#pragma section(".CRT$XCT", read)
extern "C" __declspec(allocate(".CRT$XCT")) void (*const itembuf_prepare_at_load)() = [] {
  PrepareAtLoad();
};
#pragma comment(linker, "/include:itembuf_prepare_at_load")
#else
namespace {
// 101: the first priority a program may use.
[[gnu::constructor(101)]] void PrepareAtLoadOfTheModule() noexcept { PrepareAtLoad(); }
}  // namespace
#endif

}  // namespace itembuf::sys
