// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/tests/raise_failure_platform.h"

namespace itembuf::test_kit {

namespace {
// The blocks that exhaust the heap stay chained from here.
void* gHeld = nullptr;

bool AtDefault(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}
}  // namespace

// Caps the address space a little above what is mapped now, then allocates until malloc fails.
void ExhaustHeap() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{64} << 20);
  const struct rlimit limit { cap, cap };
  ::setrlimit(RLIMIT_AS, &limit);
  // Large blocks first, then what is left between them.
  for (const std::size_t size : {std::size_t{64} << 10, std::size_t{1} << 10, std::size_t{32}}) {
    while (void* block = std::malloc(size)) {
      *static_cast<void**>(block) = gHeld;
      gHeld = block;
    }
  }
}

// glibc keeps the handlers in blocks of 32, the first one static, each further one taken from
// the heap when the last is full: a registration that takes heap memory has begun a block.
void FillTheExitHandlersBlock() {
  constexpr int kPerBlock = 32;
  const auto used = [] {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
  };
  for (int i = 0; i < 4 * kPerBlock; ++i) {
    const std::size_t before = used();
    std::atexit([] {});
    if (used() > before) {
      for (int rest = 1; rest < kPerBlock; ++rest) std::atexit([] {});
      return;
    }
  }
  std::_Exit(3);
}

void HoldTheLoadersLock() { std::_Exit(3); }

int FullPipe() {
  int ends[2];
  if (::pipe(ends) != 0) std::_Exit(3);
  (void)::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  const char bytes[4096] = {};
  while (::write(ends[1], bytes, sizeof bytes) > 0) {
  }
  (void)::fcntl(ends[1], F_SETFL, 0);  // full, and a write waits now
  return ends[1];                      // the reading end stays open, unread
}

std::string ForkAnExitingAndAFailingChild() {
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = ::fork();
    if (children[i] < 0) std::_Exit(3);
    if (children[i] == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      if (null < 0 || ::dup2(null, 2) != 2) std::_Exit(4);
      if (i == 0) std::exit(0);
      (void)RunProgram([] {
        SetIOError(5);
        CheckIO();
      });
      std::_Exit(5);  // not reached: the failure ends the child
    }
  }
  std::string endings;
  for (const pid_t child : children) {
    int status = 0;
    bool ended = false;
    for (int tenths = 0; tenths < 100 && !ended; ++tenths) {
      ended = ::waitpid(child, &status, WNOHANG) == child;
      if (!ended) ::usleep(100000);
    }
    if (!ended) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    if (!endings.empty()) endings += ' ';
    endings += !ended ? "hung" : WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
  }
  return endings;
}

void RefuseToPause() {
#if defined(__x86_64__) || defined(__i386__)
  // The filter is for this architecture's call numbers; a call of any other goes through.
#if defined(__x86_64__)
  constexpr std::uint32_t kArchitecture = AUDIT_ARCH_X86_64;
#else
  constexpr std::uint32_t kArchitecture = AUDIT_ARCH_I386;
#endif
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pause, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{sizeof program / sizeof program[0], program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::exit(3);
  }
#else
  std::exit(3);
#endif
}

TEntryState::TEntryState()
    : FSaved((AtDefault(SIGPIPE) ? 1u : 0u) | (AtDefault(SIGXFSZ) ? 2u : 0u)) {}

bool TEntryState::Unchanged() const { return TEntryState().FSaved == FSaved; }

}  // namespace itembuf::test_kit
