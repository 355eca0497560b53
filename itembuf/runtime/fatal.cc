// SPDX-License-Identifier: MIT
#include "itembuf/runtime/fatal.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string_view>

#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/internal/failure_kinds.h"
#include "itembuf/runtime/internal/open_channels.h"
#include "itembuf/runtime/internal/system.h"
#include "itembuf/runtime/internal/text_builder.h"
#include "itembuf/runtime/internal/yield_lock.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/library_private.h"
#include "itembuf/runtime/std_channels.h"

namespace itembuf {

namespace {
// How many RunProgram calls this thread is inside; a failure raised while it is not 0 is
// reported where it is raised.
constinit thread_local int tProgramDepth ITEMBUF_TLS_MODEL = 0;

bool NeedsFullStop(std::string_view message) noexcept {
  return !message.empty() && message.back() != '.';
}

// The report lives outside the stack, so that the fatal path needs little of it wherever the
// failure arose. One thread reports; another that fails meanwhile waits for the end.
std::atomic<bool> gReportClaimed{false};
std::atomic<bool> gReportWritten{false};
char gReport[kReportBufferSize];

// How long a report may take to reach a slow standard error before a thread that is ending the
// process meanwhile ends it anyway, and how long the failing thread's own channels may wait
// for their readers after it.
constexpr int kReportPatienceMs = 30'000;
constexpr int kWriteOutPatienceMs = 200;

// What a report tells of a failure. The library's own raises report through this rather than
// through a failure object, so that a program that never throws (one built without exceptions)
// carries none of the failure classes' vtables and type information, which the dynamic loader
// would relocate at every start.
struct TReported {
  const char* Kind;
  const char* Message;
  const void* Address;
};

std::size_t FormatReport(const TReported& failure, char* out, std::size_t size) noexcept {
  const auto address = static_cast<std::uint32_t>(sys::ReportedCodeAddress(failure.Address));
  const std::string_view message = failure.Message;
  TTextBuilder report(out, size);
  report.Add("Exception ").Add(failure.Kind).Add(" in module ");
  // The name is found in the room that is left, and written where it belongs.
  report.Advance(sys::ProgramFileName(report.End(), report.Room() + 1));
  report.Add(" at ").AddHex8(address).Add(".\r\n").Add(message);
  return report.Add(NeedsFullStop(message) ? ".\r\n\r\n" : "\r\n\r\n").Length();
}

void ClaimReport() noexcept {
  if (gReportClaimed.exchange(true)) sys::WaitForExit();  // the reporting thread ends it
}

// The process ends at once after the report: exit handlers and static destructors would run
// while the failing frames, and the threads parked in WaitForExit, still hold what they hold
// (locks, joinable threads), and could wait on them for ever. Before it ends, what this
// thread's own channels hold is written out: after the report, so that a channel that fails or
// waits can neither lose nor delay it, and the report still follows standard output's text.
[[noreturn]] void WriteReportAndExit(const TReported& failure) noexcept {
  const std::size_t length = FormatReport(failure, gReport, sizeof gReport);
  // Nothing more can be told if the report does not arrive; the status still says it.
  sys::WriteToStandardError(gReport, length);
  gReportWritten.store(true, std::memory_order_release);
  TOpenChannels::WriteOutThisThreads(kWriteOutPatienceMs);
  sys::ExitAtOnce();
}

// Writes out what standard output still holds, at the end of the script and on the fatal
// path alike, without raising. Returns the code of that write-out's failure (0 for none) and
// where it was asked for.
struct TFlushed {
  int Code;
  const void* Site;
};

ITEMBUF_NOINLINE TFlushed FlushStdOut() noexcept {
  const void* site = CallSite(ITEMBUF_RETURN_ADDRESS());
  StdOut().Flush();  // does nothing while an error is pending
  const int code = PendingIOError();
  ClearIOError();
  return {code, site};
}

// What RunProgram changes in the process (fatal.h) is made by the first call to enter and put
// back by the last to leave, whatever threads they run on: a call that returns while another
// still runs must not take from that one what it needs. The lock is held for the two system
// calls of either end, so a waiter yields until it is free: the atomic's own wait and notify
// cost every run about 1 500 instructions more (its waiter table), a contended lock never.
constinit int gRunning = 0;  // the RunProgram calls running in the process; under Entry
constinit sys::TEntryChanges gEntryChanges;

class TProgramEntry {
 public:
  TProgramEntry() noexcept {
    const TYieldLock lock(gRuntimeLocks.Entry);
    if (gRunning++ == 0) gEntryChanges = sys::EnterProgram();
  }
  ~TProgramEntry() {
    const TYieldLock lock(gRuntimeLocks.Entry);
    if (--gRunning == 0) sys::LeaveProgram(gEntryChanges);
  }
  TProgramEntry(const TProgramEntry&) = delete;
  TProgramEntry& operator=(const TProgramEntry&) = delete;
};

// EInOutError's report for `code`, with its message held here rather than in a failure object.
class TInOutErrorReport {
 public:
  TInOutErrorReport(int code, const void* address) noexcept
      : FFailure{detail::kInOutErrorKind, FMessage, address} {
    FormatIOErrorMessage(code, FMessage, sizeof FMessage);
  }
  ~TInOutErrorReport() = default;
  TInOutErrorReport(const TInOutErrorReport&) = delete;
  TInOutErrorReport& operator=(const TInOutErrorReport&) = delete;
  [[nodiscard]] const TReported& Failure() const noexcept { return FFailure; }

 private:
  char FMessage[detail::kIOErrorMessageSize] = {};
  TReported FFailure;
};

// Steps 1 to 4 for `failure`.
[[noreturn]] void Report(const TReported& failure) noexcept {
  ClaimReport();
  // Step 1; a failure of this last write-out is the one to report.
  ClearIOError();
  const TFlushed flushed = FlushStdOut();
  if (flushed.Code != 0) {
    WriteReportAndExit(TInOutErrorReport(flushed.Code, flushed.Site).Failure());
  }
  WriteReportAndExit(failure);
}

TReported Reported(const Exception& failure) noexcept {
  return {failure.KindName(), failure.what(), failure.Address()};
}

// A failure is reported where it is raised on a RunProgram thread, and thrown elsewhere; a
// build without exceptions reports on every thread.
bool ReportsWhereRaised() noexcept { return !ITEMBUF_HAS_EXCEPTIONS || tProgramDepth > 0; }
}  // namespace

// A forked child has only the thread that forked, and the memory of the parent as it was then:
// a lock another thread held would be held in it for ever, and what it guards half changed.
// So the fork waits until it can take every lock, as the C library's stdio and heap do, and the
// child starts with each free and the runtime as a new process would have it: the RunProgram
// calls, channels and report of the threads it has not are not its own. The system layer runs
// these around each fork (internal/system.h). The program's own fork handlers may run between
// them, whichever were registered first, and use the library: while this thread holds the
// locks for the fork, its takes of them are no-ops (internal/yield_lock.h).
void sys::BeforeFork() noexcept {
  TYieldLock::Take(gRuntimeLocks.Entry);
  TYieldLock::Take(gRuntimeLocks.Making);
  TYieldLock::Take(gRuntimeLocks.Looking);
  TYieldLock::Take(gRuntimeLocks.List);
  tHoldsTheLocksForFork = true;
}

void sys::AfterForkInParent() noexcept {
  tHoldsTheLocksForFork = false;
  TYieldLock::Free(gRuntimeLocks.List);
  TYieldLock::Free(gRuntimeLocks.Looking);
  TYieldLock::Free(gRuntimeLocks.Making);
  TYieldLock::Free(gRuntimeLocks.Entry);
}

void sys::AfterForkInChild() noexcept {
  TOpenChannels::KeepOnlyThisThreads();
  if (gRunning > 0 && tProgramDepth == 0) sys::LeaveProgram(gEntryChanges);
  gRunning = tProgramDepth;
  // A report another thread had claimed or written is the parent's: the child reports its own.
  gReportWritten.store(false, std::memory_order_relaxed);
  gReportClaimed.store(false, std::memory_order_relaxed);
  AfterForkInParent();
}

// Once a failure has claimed the report, the process ends with status 1 whatever another
// thread does meanwhile: one that returns from main or calls exit comes here after the
// program's exit handlers and static destructors, and ends the process once the report is
// written. The system layer registered this when the library was loaded, where it is known to
// fit (internal/system.h): nothing is registered, and no heap is needed, at the failure. A child
// forked after the claim has not the claim, which is the parent's: there it ends as it would.
void sys::AtProcessEnd() noexcept {
  if (gReportClaimed.load(std::memory_order_acquire)) {
    constexpr int kStepMs = 10;
    for (int waited = 0;
         !gReportWritten.load(std::memory_order_acquire) && waited < kReportPatienceMs;
         waited += kStepMs) {
      sys::Sleep(kStepMs);
    }
    sys::ExitAtOnce();
  }
  WriteOutStdOutAtExit();
}

void RaiseInOutError(int code, const void* address) {
  if (ReportsWhereRaised()) Report(TInOutErrorReport(code, address).Failure());
  ITEMBUF_THROW(EInOutError(code, address));
}

void RaiseOutOfMemory(const void* address) {
  if (ReportsWhereRaised()) {
    Report({detail::kOutOfMemoryKind, detail::kOutOfMemoryMessage, address});
  }
  ITEMBUF_THROW(EOutOfMemory(address));
}

void RaiseAbstractError(const void* address) {
  if (ReportsWhereRaised()) {
    Report({detail::kAbstractErrorKind, detail::kAbstractErrorMessage, address});
  }
  ITEMBUF_THROW(EAbstractError(address));
}

void* detail::RaiseHeapExhausted() { RaiseOutOfMemory(CallSite(ITEMBUF_RETURN_ADDRESS())); }

std::size_t FormatFailureReport(const Exception& failure, char* out, std::size_t size) noexcept {
  return FormatReport(Reported(failure), out, size);
}

void ReportFatal(const Exception& failure) noexcept { Report(Reported(failure)); }

int RunProgram(void (*script)()) noexcept {
  const TProgramEntry entry;
  ++tProgramDepth;
  ITEMBUF_TRY { script(); }
  ITEMBUF_CATCH(const Exception& failure) { ReportFatal(failure); }
  ITEMBUF_CATCH(const std::bad_alloc& exhausted) {
    Report({detail::kOutOfMemoryKind, detail::kOutOfMemoryMessage, nullptr});
  }
  const TFlushed flushed = FlushStdOut();
  if (flushed.Code != 0) Report(TInOutErrorReport(flushed.Code, flushed.Site).Failure());
  --tProgramDepth;
  return 0;
}

}  // namespace itembuf
