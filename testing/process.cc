// SPDX-License-Identifier: MIT
#include "testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "testing/descriptors.h"

extern char** environ;

namespace itembuf::test_kit {

namespace {
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child, between fork and exec: only async-signal-safe calls, then exec or _exit.
[[noreturn]] void ExecChild(const TChildSetup& setup, char* const* argv, char* const* envp,
                            int stdinFd, int stdoutFd, int stderrFd, const char* slaveName) {
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  if (slaveName != nullptr) {
    ::setsid();
    // Opened again after setsid, so that it becomes the child's controlling terminal.
    const int slave = ::open(slaveName, O_RDWR);
    if (slave < 0) ::_exit(126);
    stdinFd = stdoutFd = slave;
  }
  if (stdinFd >= 0) ::dup2(stdinFd, 0);
  if (stdoutFd >= 0) ::dup2(stdoutFd, 1);
  ::dup2(stderrFd, 2);
  if (setup.WorkingDirectoryFd >= 0 && ::fchdir(setup.WorkingDirectoryFd) != 0) ::_exit(123);
  for (int fd = 3; fd < 256; ++fd) ::close(fd);
  for (int fd = 0; fd < 3; ++fd) {
    if (setup.NonBlocking[fd]) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  for (const auto& [resource, value] : setup.Limits) {
    const struct rlimit limit { value, value };
    if (::setrlimit(resource, &limit) != 0) ::_exit(125);
  }
  if (setup.NoAddressRandomization && ::personality(ADDR_NO_RANDOMIZE) < 0) ::_exit(124);
  if (setup.Stdin == TChildHandle::Closed) ::close(0);
  if (setup.Stdout == TChildHandle::Closed) ::close(1);
  ::execve(setup.Program.c_str(), argv, envp);
  ::_exit(127);
}
}  // namespace

TChild::TChild(const TChildSetup& setup) {
  std::vector<std::string> args{setup.Argv0.empty() ? setup.Program : setup.Argv0};
  args.insert(args.end(), setup.Args.begin(), setup.Args.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The setup's entries come first, so that they win over the test's own.
  std::vector<std::string> env = setup.Env;
  if (!setup.OnlyEnv) {
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  if (setup.Stdin == TChildHandle::Invalid || setup.Stdout == TChildHandle::Invalid) {
    throw std::invalid_argument("a POSIX parent cannot give an invalid handle");
  }
  int childIn = -1, childOut = -1, errPipe[2];
  std::string slaveName;
  std::optional<TTerminal> terminal;  // open until the child has its own side
  Check(::pipe2(errPipe, O_CLOEXEC) == 0, "pipe");
  FStderr = errPipe[0];
  if (setup.FillStderr) FStderrFill = FillPipe(errPipe[1]);
  if (setup.Stderr == TChildHandle::BrokenPipe) CloseFd(FStderr);
  if (setup.Stdin == TChildHandle::Pipe) {
    int in[2];
    Check(::pipe2(in, O_CLOEXEC) == 0, "pipe");
    childIn = in[0];
    FStdin = in[1];
  } else if (setup.Stdin == TChildHandle::Path || setup.Stdin == TChildHandle::PathForWriting) {
    const int mode = setup.Stdin == TChildHandle::Path ? O_RDONLY : O_WRONLY | O_CREAT;
    childIn = ::open(setup.StdinPath.c_str(), mode | O_CLOEXEC, 0644);
    Check(childIn >= 0, "open stdin");
  }
  if (setup.Stdout == TChildHandle::Pipe || setup.Stdout == TChildHandle::BrokenPipe) {
    int out[2];
    Check(::pipe2(out, O_CLOEXEC) == 0, "pipe");
    childOut = out[1];
    FStdout = out[0];
    if (setup.FillStdout) FStdoutFill = FillPipe(childOut);
    // With no reader left before the child starts, its first write must meet EPIPE.
    if (setup.Stdout == TChildHandle::BrokenPipe) CloseFd(FStdout);
  } else if (setup.Stdout == TChildHandle::Path) {
    childOut = ::open(setup.StdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Check(childOut >= 0, "open stdout");
  } else if (setup.Stdout == TChildHandle::Terminal) {
    terminal.emplace();
    slaveName = terminal->SlaveName;
    FStdout = terminal->ReleaseMaster();
    FStdin = ::dup(FStdout);
  }

  FPid = ::fork();
  Check(FPid >= 0, "fork");
  if (FPid == 0) {
    ExecChild(setup, argv.data(), envp.data(), childIn, childOut, errPipe[1],
              slaveName.empty() ? nullptr : slaveName.c_str());
  }
  CloseFd(childIn);
  CloseFd(childOut);
  ::close(errPipe[1]);
}

TChild::~TChild() {
  CloseFd(FStdin);
  CloseFd(FStdout);
  CloseFd(FStderr);
  if (!FReaped && FPid > 0) {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }
}

void TChild::WriteStdin(const std::string& bytes) {
  Check(FStdin >= 0, "stdin is not a pipe");
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(FStdin, next, left);
    if (written < 0 && errno == EINTR) continue;
    Check(written > 0, "write to child");
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

void TChild::CloseStdin() {
  // A terminal's stdin is the master side of stdout: it closes with stdout in Wait().
  if (FStdin >= 0 && FStdout >= 0 && ::isatty(FStdout)) return;
  CloseFd(FStdin);
}

void TChild::DrainInto(int& fd, std::string& sink, std::chrono::milliseconds timeout) {
  struct pollfd watch {
    fd, POLLIN, 0
  };
  const int ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return;
  char chunk[4096];
  const ssize_t got = ::read(fd, chunk, sizeof chunk);
  // A terminal's master reports EIO once the child has closed its side.
  if (got <= 0) {
    if (got < 0 && errno == EINTR) return;
    CloseFd(fd);
    return;
  }
  sink.append(chunk, static_cast<std::size_t>(got));
}

const std::string& TChild::ReadStdoutUntil(std::size_t count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (FStdout >= 0 && FResult.Out.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    DrainInto(FStdout, FResult.Out, left);
  }
  return FResult.Out;
}

bool TChild::Reap(int options) {
  int status = 0;
  struct rusage usage {};
  const pid_t done = ::wait4(FPid, &status, options, &usage);
  Check(done >= 0, "wait4");
  if (done == 0) return false;
  FReaped = true;
  FResult.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  FResult.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  FResult.MaxRssKiB = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  FResult.Cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return true;
}

bool TChild::Running() { return !FReaped && !Reap(WNOHANG); }

bool TChild::ExitsWithin(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Keep stderr flowing, so that a long report cannot block the child.
    if (FStderr >= 0) DrainInto(FStderr, FResult.Err, std::chrono::milliseconds(5));
    ::usleep(1000);
  }
  return true;
}

void TChild::CloseStdout() { CloseFd(FStdout); }

void TChild::DrainReady(int& fd, std::string& sink) {
  while (fd >= 0) {
    struct pollfd watch {
      fd, POLLIN, 0
    };
    if (::poll(&watch, 1, 0) <= 0) return;
    const std::size_t before = sink.size();
    DrainInto(fd, sink, std::chrono::milliseconds(0));
    if (sink.size() == before) return;  // the end, now closed, or nothing after all
  }
}

TChildResult TChild::Wait() {
  CloseStdin();
  while (FStdout >= 0 || FStderr >= 0) {
    if (FStderr >= 0) DrainInto(FStderr, FResult.Err, std::chrono::milliseconds(10));
    if (FStdout >= 0) DrainInto(FStdout, FResult.Out, std::chrono::milliseconds(10));
    // Once the child has ended, all it wrote is in the pipes: read what is there and stop.
    // Others may hold the writing ends for long after (a terminal's master side, which the
    // test holds itself; the processes an emulator starts beside the program).
    if (!Running()) {
      DrainReady(FStdout, FResult.Out);
      DrainReady(FStderr, FResult.Err);
      CloseFd(FStdout);
      CloseFd(FStderr);
    }
  }
  if (!FReaped) Reap(0);
  return FResult;
}

TChildResult RunChild(const TChildSetup& setup) {
  TChild child(setup);
  return child.Wait();
}

}  // namespace itembuf::test_kit
