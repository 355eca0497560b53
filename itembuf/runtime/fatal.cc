#include "itembuf/runtime/fatal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "itembuf/runtime/internal/posix_io.h"
#include "itembuf/runtime/internal/program_image.h"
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
  posix::WriteAll(kStdErrFd, report, length);
  std::exit(1);
}

// What standard output still holds must reach the device, at the end of the script and on the
// fatal path alike; a failure to deliver it is reported like any other.
[[gnu::noinline]] void FinishStdOut() {
  StdOut().Flush();
  CheckIO();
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
  try {
    FinishStdOut();
  } catch (const EInOutError& replacement) {
    WriteReportAndExit(replacement);
  }
  WriteReportAndExit(failure);
}

int RunProgram(void (*script)()) noexcept {
  try {
    script();
    FinishStdOut();
    return 0;
  } catch (const Exception& failure) {
    ReportFatal(failure);
  } catch (const std::bad_alloc&) {
    ReportFatal(EOutOfMemory(nullptr));
  }
}

}  // namespace itembuf
