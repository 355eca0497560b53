#include "itembuf/runtime/fatal.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "itembuf/runtime/internal/posix_io.h"
#include "itembuf/runtime/internal/program_image.h"
#include "itembuf/runtime/internal/raise.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"

namespace itembuf {

namespace {
bool NeedsFullStop(const char* message) noexcept {
  const std::size_t length = std::strlen(message);
  return length > 0 && message[length - 1] != '.';
}

[[noreturn]] void WriteReportAndExit(const Exception& failure) noexcept {
  char report[512];
  const std::size_t length = FormatFailureReport(failure, report, sizeof report);
  // Nothing more can be told if the report does not arrive; the status still says it.
  (void)posix::WriteAll(kStdErrFd, report, length);
  std::exit(1);
}

// Writes out what standard output still holds, at the end of the script and on the fatal
// path alike, without raising: the fatal path must work when no exception can be thrown.
// Returns the code of that write-out's failure (0 for none) and where it was asked for.
struct TFlushed {
  int Code;
  const void* Site;
};

[[gnu::noinline]] TFlushed FlushStdOut() noexcept {
  const void* site = CallSite(__builtin_return_address(0));
  StdOut().Flush();  // does nothing while an error is pending
  const int code = PendingIOError();
  ClearIOError();
  return {code, site};
}

// Reports a failure whose exception the C++ runtime could not allocate; any other way into
// std::terminate is left to the handler that was there before.
std::terminate_handler gPreviousTerminate = nullptr;

[[noreturn]] void OnTerminate() noexcept {
  const detail::TRaisedFailure failure = detail::TakeUnthrownFailure();
  switch (failure.Kind) {
    case detail::EFailureKind::InOutError:
      ReportFatal(EInOutError(failure.Code, failure.Address));
    case detail::EFailureKind::OutOfMemory:
      ReportFatal(EOutOfMemory(failure.Address));
    case detail::EFailureKind::AbstractError:
      ReportFatal(EAbstractError(failure.Address));
    case detail::EFailureKind::None:
      break;
  }
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

// A write to a pipe without a reader, or beyond the file size limit, is an I/O error to
// report rather than a signal that kills the process; a disposition the program's parent or
// the program itself has chosen stays.
void IgnoreIfDefault(int signal) noexcept {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};  // zero-filled: no flags, an empty mask
  ignore.sa_handler = SIG_IGN;
  ::sigaction(signal, &ignore, nullptr);
}

void PrepareProcess() noexcept {
  IgnoreIfDefault(SIGPIPE);
  IgnoreIfDefault(SIGXFSZ);
  gPreviousTerminate = std::set_terminate(OnTerminate);
}
}  // namespace

std::size_t FormatFailureReport(const Exception& failure, char* out, std::size_t size) noexcept {
  char module[256];
  const auto address = static_cast<unsigned>(RelativeCodeAddress(failure.Address()) & 0xFFFFFFFFu);
  const int length =
      std::snprintf(out, size, "Exception %s in module %s at %08X.\r\n%s%s\r\n\r\n",
                    failure.KindName(), ProgramFileName(module, sizeof module), address,
                    failure.what(), NeedsFullStop(failure.what()) ? "." : "");
  if (length < 0) return 0;
  return std::min(static_cast<std::size_t>(length), size - 1);
}

void ReportFatal(const Exception& failure) noexcept {
  // Step 1; a failure of this last write-out is the one to report.
  ClearIOError();
  const TFlushed flushed = FlushStdOut();
  if (flushed.Code != 0) WriteReportAndExit(EInOutError(flushed.Code, flushed.Site));
  WriteReportAndExit(failure);
}

int RunProgram(void (*script)()) noexcept {
  PrepareProcess();
  try {
    script();
  } catch (const Exception& failure) {
    ReportFatal(failure);
  } catch (const std::bad_alloc&) {
    ReportFatal(EOutOfMemory(nullptr));
  }
  const TFlushed flushed = FlushStdOut();
  if (flushed.Code != 0) ReportFatal(EInOutError(flushed.Code, flushed.Site));
  std::set_terminate(gPreviousTerminate);
  return 0;
}

}  // namespace itembuf
