// SPDX-License-Identifier: MIT
// Runs a real program as a user would, with its standard handles on pipes, files, a
// pseudo-terminal or closed, and collects what it wrote and how it ended. Test-only.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "testing/files.h"

namespace itembuf::test_kit {

// Where a standard handle of the child goes.
enum class TChildHandle {
  Pipe,            // a pipe to or from the test (stdin: written with WriteStdin)
  Closed,          // the descriptor is closed in the child
  Path,            // the file at `...Path` (stdout: created or truncated)
  PathForWriting,  // stdin only: the file at `StdinPath`, open only for writing
  BrokenPipe,      // stdout and stderr only: a pipe whose reading end is already closed
  Terminal,        // a pseudo-terminal in raw mode; stdin and stdout share it
  Invalid,         // a handle value that names nothing; only a launcher can give it (Windows)
};

struct TChildSetup {
  std::string Program;
  std::string Argv0;  // argv[0] when not empty; Program otherwise
  std::vector<std::string> Args;
  int WorkingDirectoryFd = -1;  // the child's working directory (fchdir), when not -1
  TChildHandle Stdin = TChildHandle::Path;
  std::string StdinPath = "/dev/null";
  TChildHandle Stdout = TChildHandle::Pipe;
  std::string StdoutPath;
  TChildHandle Stderr = TChildHandle::Pipe;  // Pipe or BrokenPipe
  std::vector<std::string> Env;              // "NAME=value" entries added to the test's environment
  bool OnlyEnv = false;                      // Env alone, without the test's environment
  bool NoAddressRandomization = false;  // personality(ADDR_NO_RANDOMIZE), for repeatable stacks
  // Resource limits set in the child before exec, as setrlimit(resource, {value, value}).
  std::vector<std::pair<int, rlim_t>> Limits;
  // Descriptors 0, 1 and 2 put in non-blocking mode, as a parent process may leave them.
  bool NonBlocking[3] = {false, false, false};
  // Pipes for stdout and stderr that are full before the child starts: shrunk to one page and
  // filled with 'f' bytes, which the test reads first.
  bool FillStdout = false;
  bool FillStderr = false;
};

struct TChildResult {
  std::string Out;                   // stdout, when it was a pipe or a terminal
  std::string Err;                   // stderr, always a pipe
  int Status = -1;                   // exit status, or -1 when ended by a signal
  int Signal = 0;                    // the signal that ended it, 0 when it exited
  long MaxRssKiB = 0;                // the peak resident memory of the child
  std::chrono::microseconds Cpu{0};  // the processor time the child used, user and system
};

class TChild {
 public:
  explicit TChild(const TChildSetup& setup);
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  void WriteStdin(const std::string& bytes);
  void CloseStdin();
  // Reads stdout until `count` bytes have come in all, or `timeout` passes; returns all so far.
  const std::string& ReadStdoutUntil(std::size_t count, std::chrono::milliseconds timeout);
  // Whether the child is still running.
  bool Running();
  int Pid() const { return FPid; }
  // Whether the child ends within `timeout`, leaving its stdin as it is.
  bool ExitsWithin(std::chrono::milliseconds timeout);
  // Closes the test's reading end of stdout: later writes of the child meet no reader.
  void CloseStdout();
  // Closes stdin, reads stdout and stderr until the child has ended and they hold no more, and
  // reaps the child.
  TChildResult Wait();
  // The filler bytes put into the stdout and stderr pipes (FillStdout, FillStderr).
  std::size_t StdoutFill() const { return FStdoutFill; }
  std::size_t StderrFill() const { return FStderrFill; }

 private:
  void DrainInto(int& fd, std::string& sink, std::chrono::milliseconds timeout);
  // Reads what `fd` holds now, without waiting for more.
  void DrainReady(int& fd, std::string& sink);
  // wait4 with `options`; records the end and returns true when the child has ended.
  bool Reap(int options);

  int FPid = -1;
  int FStdin = -1;
  int FStdout = -1;
  int FStderr = -1;
  bool FReaped = false;
  std::size_t FStdoutFill = 0;
  std::size_t FStderrFill = 0;
  TChildResult FResult;
};

// Starts `setup`, closes its stdin pipe at once (when it has one), and waits for the end.
TChildResult RunChild(const TChildSetup& setup);

}  // namespace itembuf::test_kit
