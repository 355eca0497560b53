// SPDX-License-Identifier: MIT
// The system seam on Linux with glibc: POSIX calls, ELF facts and /proc.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string_view>

#include "itembuf/runtime/internal/posix_io.h"
#include "itembuf/runtime/internal/system.h"
#include "itembuf/runtime/internal/text_builder.h"

namespace itembuf::sys {

namespace {
constexpr int kStdInFd = 0;
constexpr int kStdOutFd = 1;
constexpr int kStdErrFd = 2;

int Descriptor(THandle handle) noexcept { return static_cast<int>(handle); }
}  // namespace

// ---- Devices

TDevice DescriptorDevice(int fd) noexcept {
  TDevice device;
  device.Handle = fd;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return device;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return device;
  const int access = flags & O_ACCMODE;
  device.Open = true;
  device.Readable = access == O_RDONLY || access == O_RDWR;
  device.Writable = access == O_WRONLY || access == O_RDWR;
  device.CharDevice = S_ISCHR(info.st_mode);
  device.Seekable = S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
  return device;
}

TDevice StandardDevice(TStandardStream stream) noexcept {
  return DescriptorDevice(stream == TStandardStream::In ? kStdInFd : kStdOutFd);
}

int CreateForWriting(const char* path, TDevice& device) noexcept {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  device = DescriptorDevice(fd);
  return 0;
}

int Close(THandle handle) noexcept { return ::close(Descriptor(handle)) == 0 ? 0 : errno; }

// ---- Reading and writing

TReadResult ReadSome(THandle handle, void* data, std::size_t size) noexcept {
  const TReadResult got = posix::ReadSome(Descriptor(handle), data, size);
  // A pipe whose writer has gone is the end of its input, not an error.
  if (got.Error == EPIPE) return {0, 0};
  return got;
}

// poll before each write, so that the wait for a full device is bounded: a pipe, a terminal or
// a socket that poll calls writable takes a channel's buffer (at most 128 bytes) without
// waiting. A wait that ends without room spends the whole of what it was given; one that cannot
// be made (poll refused) gives up at once.
int WriteAllWithin(THandle handle, const void* data, std::size_t size, int& patienceMs) noexcept {
  const int fd = Descriptor(handle);
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    pollfd watch{fd, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, patienceMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return errno;
    if (ready == 0) {
      patienceMs = 0;
      return ETIMEDOUT;
    }
    if ((watch.revents & POLLOUT) == 0) return EPIPE;  // an error or a hangup, no room
    const ssize_t written = ::write(fd, next, size);
    if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (written < 0) return errno;
    if (written == 0) return kWroteNothing;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

bool GiveBack(THandle handle, std::size_t count) noexcept {
  return ::lseek(Descriptor(handle), -static_cast<off_t>(count), SEEK_CUR) >= 0;
}

// ---- The program file

namespace {
struct TSearch {
  std::uintptr_t Address;
  std::uintptr_t Relative;
  bool Found;
};

int FindSegment(dl_phdr_info* info, std::size_t, void* data) noexcept {
  auto* search = static_cast<TSearch*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->Address >= start && search->Address < start + segment.p_memsz) {
      search->Relative = search->Address - info->dlpi_addr;
      search->Found = true;
      return 1;
    }
  }
  return 0;
}

constexpr std::string_view kDeletedMark = " (deleted)";

bool SameFile(const char* path, const char* other) noexcept {
  struct stat a {};
  struct stat b {};
  return ::stat(path, &a) == 0 && ::stat(other, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// The link of a program file removed since it started ends in the kernel's mark; the mark is
// part of the name only when a file of the whole name is the running program itself.
std::size_t WithoutDeletedMark(char* path, std::size_t length) noexcept {
  if (!std::string_view(path, length).ends_with(kDeletedMark)) return length;
  if (SameFile(path, "/proc/self/exe")) return length;
  return length - kDeletedMark.size();
}

// The running file's path, read into `out`; 0 when it cannot be read or does not fit.
std::size_t RunningFilePath(char* out, std::size_t size) noexcept {
  if (size < 2) return 0;
  const ssize_t length = ::readlink("/proc/self/exe", out, size - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= size - 1) return 0;
  out[length] = '\0';
  return WithoutDeletedMark(out, static_cast<std::size_t>(length));
}

std::string_view BaseName(std::string_view path) noexcept {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path;
}

// Whether the program was started by running the dynamic loader with the program as its
// argument (ld.so PROGRAM): /proc/self/exe is the loader then. The kernel loaded no interpreter
// (AT_BASE is 0), yet the program asks for one; the loader has pointed AT_PHDR at the
// program's headers and AT_EXECFN at its path.
bool StartedThroughTheLoader() noexcept {
  if (::getauxval(AT_BASE) != 0) return false;
  // getauxval gives the headers' address as an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* headers = reinterpret_cast<const ElfW(Phdr)*>(::getauxval(AT_PHDR));
  const auto count = static_cast<std::size_t>(::getauxval(AT_PHNUM));
  for (std::size_t i = 0; headers != nullptr && i < count; ++i) {
    if (headers[i].p_type == PT_INTERP) return true;
  }
  return false;
}

}  // namespace

// A position-independent program or shared object is linked at 0, so its address as linked is
// its offset from where it was loaded.
std::uintptr_t ReportedCodeAddress(const void* address) noexcept {
  TSearch search{reinterpret_cast<std::uintptr_t>(address), 0, false};
  ::dl_iterate_phdr(FindSegment, &search);
  return search.Found ? search.Relative : search.Address;
}

// The running file's name (/proc/self/exe) when its whole path fits in the room, and otherwise
// the one execve was given (AT_EXECFN), never argv[0]. The kernel's " (deleted)" mark of a
// program file removed since it started is dropped, unless it is the file's real name. Started
// through the dynamic loader, the running file is the loader: the program's file is the one
// the loader was given, which it leaves in AT_EXECFN.
std::size_t ProgramFileName(char* out, std::size_t size) noexcept {
  if (!StartedThroughTheLoader()) {
    if (const std::size_t length = RunningFilePath(out, size); length > 0) {
      return CopyPrintable(BaseName(std::string_view(out, length)), out, size);
    }
  }
  // getauxval gives the string's address as an integer.
  const auto* given =
      reinterpret_cast<const char*>(::getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
  return CopyPrintable(BaseName(given != nullptr ? given : ""), out, size);
}

// ---- The fatal path

void WriteToStandardError(const char* data, std::size_t size) noexcept {
  (void)posix::WriteAll(kStdErrFd, data, size);
}

#if ITEMBUF_WRITE_COVERAGE_AT_FATAL_EXIT
// A coverage build only (ITEMBUF_COVERAGE): clang's profile runtime writes at exit, which the
// fatal path never reaches, so it is asked here, where a program of the coverage build has it
// (weak: a program built without coverage that links this library has none). Its complaints
// go to /dev/null, after the report: a run that cannot write its profile (no descriptor, no
// heap, the file size limit) still ends as the program would.
extern "C" [[gnu::weak]] int __llvm_profile_write_file(void);
void WriteCoverageProfile() noexcept {
  if (__llvm_profile_write_file == nullptr) return;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  (void)::dup2(null, STDERR_FILENO);
  (void)::close(null);
  (void)__llvm_profile_write_file();
}
#else
void WriteCoverageProfile() noexcept {}
#endif

void ExitAtOnce() noexcept {
  WriteCoverageProfile();
  ::_exit(1);
}

// poll with no descriptor: a sleep through a call the channels already make.
void Sleep(int milliseconds) noexcept { (void)::poll(nullptr, 0, milliseconds); }

// A thread that cannot wait (pause refused, by a system-call filter) ends itself alone rather
// than retrying at once for ever; the reporting thread ends the process. Only a filter that
// refuses the thread's own exit as well leaves the retries.
void WaitForExit() noexcept {
  for (;;) {
    if (::pause() < 0 && errno != EINTR) ::syscall(SYS_exit, 0);
  }
}

// ---- Program entry

namespace {
constexpr unsigned kPipe = 1;
constexpr unsigned kFileSize = 2;

// A disposition the program's parent or the program itself has chosen stays. Returns whether
// it changed the disposition.
bool IgnoreIfDefault(int signal) noexcept {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return false;
  struct sigaction ignore {};  // zero-filled: no flags, an empty mask
  ignore.sa_handler = SIG_IGN;
  return ::sigaction(signal, &ignore, nullptr) == 0;
}

// Only while the disposition is still the one entry set: a handler the program has installed
// since (a network module starting, say) is put back as the program set it. One call in the
// common case: the default goes in, and what it replaced comes out.
void RestoreDefaultIfStillIgnored(int signal) noexcept {
  struct sigaction initial {};
  initial.sa_handler = SIG_DFL;
  struct sigaction replaced {};
  if (::sigaction(signal, &initial, &replaced) != 0 || replaced.sa_handler == SIG_IGN) return;
  ::sigaction(signal, &replaced, nullptr);
}
}  // namespace

// A write to a pipe without a reader, or beyond the file size limit, is an I/O error to report
// rather than a signal that kills the process.
TEntryChanges EnterProgram() noexcept {
  TEntryChanges changes;
  if (IgnoreIfDefault(SIGPIPE)) changes.IgnoredSignals |= kPipe;
  if (IgnoreIfDefault(SIGXFSZ)) changes.IgnoredSignals |= kFileSize;
  return changes;
}

void LeaveProgram(TEntryChanges changes) noexcept {
  if ((changes.IgnoredSignals & kPipe) != 0) RestoreDefaultIfStillIgnored(SIGPIPE);
  if ((changes.IgnoredSignals & kFileSize) != 0) RestoreDefaultIfStillIgnored(SIGXFSZ);
}

// ---- The process's edges

namespace {
// The key whose destructor runs AtThreadEnd; made only when the key could be.
constinit pthread_key_t gThreadEndKey{};
constinit bool gHasThreadEndKey = false;
constinit std::atomic<bool> gPinned{false};

void RunAtThreadEnd(void* data) noexcept { AtThreadEnd(data); }

// A module loaded with dlopen (a plugin that links the library) is kept loaded after its
// dlclose: the key's destructor is its code, and runs at the end of threads that outlive it.
// The program itself, and a library loaded at its start, are never unloaded anyway.
void PinThisModule() noexcept {
  Dl_info info{};
  link_map* module = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&RunAtThreadEnd), &info, reinterpret_cast<void**>(&module),
                RTLD_DL_LINKMAP) == 0 ||
      module == nullptr || module->l_name == nullptr || module->l_name[0] == '\0') {
    return;
  }
  (void)::dlopen(module->l_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// At load, before the program's own static objects (101: the first priority a program may
// use). The fork registration is refused only when the C library has no memory for it: forks
// then keep their old hazards. Without a key, no thread's channels are listed for the fatal
// path.
[[gnu::constructor(101)]] void PrepareAtLoad() noexcept {
  (void)::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild);
  gHasThreadEndKey = ::pthread_key_create(&gThreadEndKey, RunAtThreadEnd) == 0;
}

// On ELF a module's destructor functions run after every exit handler (static destructors are
// such handlers), and at priority 101 after the module's other destructor functions; a handler
// registered at start would cost every run the C library's registration.
[[gnu::destructor(101)]] void RunAtProcessEnd() noexcept { AtProcessEnd(); }
}  // namespace

bool WatchThreadEnd(void* data) noexcept {
  if (!gHasThreadEndKey) return false;
  if (!gPinned.exchange(true, std::memory_order_relaxed)) PinThisModule();
  return ::pthread_setspecific(gThreadEndKey, data) == 0;
}

}  // namespace itembuf::sys
