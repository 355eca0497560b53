// SPDX-License-Identifier: MIT
// Raises the failure named by its argument through the program's fatal path, after writing
// "pending" to standard output without ending the line. Used by the process tests. It replaces
// the library's heap primitives with ones that can be exhausted on request.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"
#include "itembuf/runtime/tests/raise_failure_platform.h"
#include "itembuf/runtime/text_out.h"

namespace {
std::string_view gKind;
bool gExhausted = false;
}  // namespace

namespace itembuf {
void* AllocateBlock(std::size_t size) noexcept { return gExhausted ? nullptr : std::malloc(size); }

void ReleaseBlock(void* block) noexcept { std::free(block); }
}  // namespace itembuf

namespace {
using namespace itembuf;
using test_kit::ExhaustHeap;

void WriteLine(const char* text) {
  StdOut().WriteStr(text).WriteLn();
  CheckIO();
}

void NestedScript() { WriteLine(" inner"); }

// Says on standard error that the stack was unwound past it, which a failure reported where it
// is raised never does.
struct TUnwindWitness {
  TUnwindWitness() = default;
  TUnwindWitness(const TUnwindWitness&) = delete;
  TUnwindWitness& operator=(const TUnwindWitness&) = delete;
  ~TUnwindWitness() { std::fputs("unwound\n", stderr); }
};

// Prints at the end of the process, after main has returned: a destructor of a static object
// made before main, and an exit handler registered before the first print.
struct TLastWords {
  TLastWords() = default;
  TLastWords(const TLastWords&) = delete;
  TLastWords& operator=(const TLastWords&) = delete;
  ~TLastWords() {
    if (gKind == "exit_writes") WriteLine("static destructor");
  }
} gLastWords;

void ExitHandlerWrites() { WriteLine("exit handler"); }

int gFullPipe = -1;

// Fails under RunProgram with a channel of its own over the full pipe nobody reads, so that its
// fatal path meets that reader in the write-out after the report.
void FailWithAChannelNobodyReads() {
  (void)RunProgram([] {
    TTextOut own(gFullPipe);
    own.WriteStr("held back by the reader");
    SetIOError(5);
    CheckIO();
  });
}

#if ITEMBUF_DETACH_PROBE
extern "C" __declspec(dllimport) void ArmDetachProbe();
#else
void ArmDetachProbe() {}
#endif

// A step one thread reaches and another waits for. Not an atomic's wait: where there is no
// futex (mingw-w64), libstdc++ 12's can miss the notification, and the waiter sleeps for ever.
class TStep {
 public:
  TStep() = default;
  TStep(const TStep&) = delete;
  TStep& operator=(const TStep&) = delete;

  // Notifies under the lock: a waiter that returns may end the step's lifetime.
  void Reach(int step) {
    const std::lock_guard lock(FMutex);
    FStep = step;
    FReached.notify_all();
  }

  void WaitFor(int step) {
    std::unique_lock lock(FMutex);
    FReached.wait(lock, [&] { return FStep >= step; });
  }

 private:
  std::mutex FMutex;
  std::condition_variable FReached;
  int FStep = 0;
};

std::thread gOther;

// A second thread's program, entered before the main thread's and left while that one runs.
TStep gOtherStep;  // 1: it has entered; 2: it may return
void OtherThreadsScript() {
  gOtherStep.Reach(1);
  gOtherStep.WaitFor(2);
  if (gKind == "two_at_once" || gKind == "two_at_once_unable_to_wait") {
    SetIOError(5);
    CheckIO();
  }
}

// Raises as a kind's Print would: the failure's address is this function's caller.
[[noreturn, gnu::noinline]] void AbstractCall() {
  RaiseAbstractError(CallSite(__builtin_return_address(0)));
}

[[gnu::noinline]] void Raise() {
  if (gKind == "after_another_returns") {
    // The other thread's program entered first; it returns before this one writes (the
    // channel is this thread's alone), and this one's failure must still be an I/O error, not
    // a death by signal.
    gOtherStep.Reach(2);
    gOther.join();
  }
  StdOut().WriteStr("pending");
  CheckIO();
  if (gKind == "io") {
    SetIOError(5);
    CheckIO();
  } else if (gKind == "memory") {
    gExhausted = true;
    FreeMem(GetMem(16));
  } else if (gKind == "exhaust") {
    ExhaustHeap();
    FreeMem(GetMem(std::size_t{64} << 10));
  } else if (gKind == "io_exhausted") {  // no memory left for an exception, had one been thrown
    ExhaustHeap();
    SetIOError(5);
    CheckIO();
  } else if (gKind == "bad_alloc") {
    throw std::bad_alloc();
  } else if (gKind == "abstract") {
    AbstractCall();
  } else if (gKind == "thrown") {  // the program's own throw, caught by RunProgram
    throw EAbstractError(nullptr);
  } else if (gKind == "line" || gKind == "exit_writes") {
    StdOut().WriteLn();
    CheckIO();
  } else if (gKind == "own_channels") {
    // What this thread's open channels hold when the failure comes is written out; a channel
    // closed before is no longer looked at, and another thread's is left alone.
    TStep opened;
    std::thread([&opened] {
      TTextOut other;
      other.Open("other.txt");
      other.WriteStr("other bytes");
      opened.Reach(1);
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // ends with the process
    }).detach();
    opened.WaitFor(1);
    TTextOut first;
    first.Open("first.txt");
    first.WriteStr("first bytes");
    {
      TTextOut closed;
      closed.Open("closed.txt");
      closed.WriteStr("closed bytes");
    }
    TTextOut last;
    last.Open("last.txt");
    last.WriteStr("last bytes");
    CheckIO();
    SetIOError(5);
    CheckIO();
  } else if (gKind == "nested" || gKind == "nested_io") {
    WriteLine("");
    RunProgram(NestedScript);
    if (gKind == "nested_io") {  // still inside the outer program: reported where raised
      const TUnwindWitness witness;
      SetIOError(5);
      CheckIO();
    }
    WriteLine(" outer");
  } else if (gKind == "after_another_returns") {
    StdOut().WriteLn().Flush();
    CheckIO();
  } else if (gKind == "two_at_once" || gKind == "two_at_once_unable_to_wait") {
    // Both threads fail together: one report, from whichever claims it first.
    gOtherStep.Reach(2);
    SetIOError(5);
    CheckIO();
  } else if (gKind == "loader_lock_held") {
    // Another thread is inside a DLL's attach, holding the loader's lock: the report comes at
    // once all the same.
    test_kit::HoldTheLoadersLock();
    SetIOError(5);
    CheckIO();
  } else if (gKind == "exit_handler") {
    // Nothing of the program runs after the report: not this handler, which would print, nor
    // on Windows a DLL's static destructor and detach code.
    std::atexit([] { std::fputs("exit handler ran\n", stderr); });
    ArmDetachProbe();
    SetIOError(5);
    CheckIO();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gKind = argv[1];
  // No RunProgram: what standard output holds at the end is written out after main returns,
  // though an earlier statement left an error pending; its failure is not told.
  if (gKind == "exit_pending" || gKind == "exit_unchecked") {
    StdOut().WriteStr("kept");
    if (gKind == "exit_pending") SetIOError(28);
    return 0;
  }
  if (gKind == "exit_writes") std::atexit(ExitHandlerWrites);
  // The thread that loses the claim to report cannot wait: it must not spin meanwhile.
  if (gKind == "two_at_once_unable_to_wait") test_kit::RefuseToPause();
  if (gKind == "after_another_returns" || gKind == "two_at_once" ||
      gKind == "two_at_once_unable_to_wait") {
    gOther = std::thread([] { RunProgram(OtherThreadsScript); });
    gOtherStep.WaitFor(1);
  }
  // A thread fails, and its report waits on a full standard error; children forked meanwhile
  // run as new processes: one that exits ends with its status, one that fails reports its own.
  if (gKind == "fork_while_reporting") {
    std::thread([] {
      (void)RunProgram([] {
        SetIOError(5);
        CheckIO();
      });
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it has claimed the report
    const std::string endings = test_kit::ForkAnExitingAndAFailingChild();
    StdOut().WriteStr(endings).Flush();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));  // ends with the report
  }
  // A detached thread fails under RunProgram with a channel of its own over a full pipe that
  // nobody reads, so that its fatal path waits in that write-out after the report; main
  // returns meanwhile.
  if (gKind == "worker_fails_main_returns") {
    gFullPipe = test_kit::FullPipe();
    std::thread(FailWithAChannelNobodyReads).detach();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    return 0;
  }
  // The same, but main waits for the worker, which never returns: the process must still end,
  // though the write-out of the worker's own channel meets no reader.
  if (gKind == "worker_fails_main_waits") {
    gFullPipe = test_kit::FullPipe();
    std::thread(FailWithAChannelNobodyReads).join();
    return 0;
  }
  // A detached thread fails; its report waits on a full standard error, and main returns
  // meanwhile: the process ends with the failure's status once the whole report is written.
  if (gKind == "report_waits_main_returns") {
    std::thread([] {
      (void)RunProgram([] {
        SetIOError(5);
        CheckIO();
      });
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it has claimed the report
    return 0;
  }
  // main writes 256 KiB with C stdio to a standard output read only later, and returns; a
  // worker fails meanwhile, its own channel a full pipe: C stdio's write-out at the end of exit
  // must not end the process with main's status.
  if (gKind == "stdio_main_returns") {
    gFullPipe = test_kit::FullPipe();
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      FailWithAChannelNobodyReads();
    }).detach();
    // All of it in C stdio's buffer: the write comes at the end of exit, after every handler.
    static char buffer[256 * 1024];
    static char bytes[sizeof buffer];
    (void)std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::memset(bytes, 'x', sizeof bytes);
    (void)std::fwrite(bytes, 1, sizeof bytes, stdout);
    return 0;
  }
  // The C library's exit handlers have just filled a block and the heap is exhausted, so that
  // no exit handler could be registered now; a worker's report waits on a full standard output
  // and main returns meanwhile.
  if (gKind == "exhausted_main_returns") {
    static std::atomic<bool> exhausted{false};
    std::thread([] {  // made while there is heap for it
      while (!exhausted) std::this_thread::yield();
      (void)RunProgram([] {
        StdOut().WriteStr("pending");
        SetIOError(5);
        CheckIO();
      });
    })
        .detach();
    (void)StdOut();  // made before the heap is gone, as the demonstration's is
    test_kit::FillTheExitHandlersBlock();
    test_kit::ExhaustHeap();
    exhausted = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it waits on standard output
    return 0;
  }
  const test_kit::TEntryState before;
  const int status = RunProgram(Raise);
  // After RunProgram, what it changed on entry is as it was again.
  if (gKind == "nested") {
    StdOut().WriteStr(before.Unchanged() ? "restored" : "kept").WriteLn().Flush();
    if (PendingIOError() != 0) return 2;
  }
  return status;
}
