// SPDX-License-Identifier: MIT
// What the raising program (raise_failure.cc) needs of its platform: exhausting the real heap,
// and seeing whether what RunProgram changed in the process is put back. One implementation
// per platform. Test-only.
#pragma once

#include <string>

namespace itembuf::test_kit {

// Leaves the process's real heap exhausted: malloc fails from now on. Where the platform cannot
// (no address-space limit), it ends the process with status 3.
void ExhaustHeap();

// Makes pause(2) fail with ENOSYS in this thread and the threads it starts from now on, as a
// system-call filter may. Where the platform cannot, it ends the process with status 3.
void RefuseToPause();

// Registers exit handlers (that do nothing) until the C library's list of them has just filled
// a block, so that the next registration would need the heap. Where the platform cannot tell,
// it ends the process with status 3.
void FillTheExitHandlersBlock();

// Starts a thread that loads a DLL whose attach holds the loader's lock for 6 seconds, and
// returns once that thread is inside it (Windows), having written "held\n" to standard output.
// Where the platform has no such loader, it ends the process with status 3.
void HoldTheLoadersLock();

// The writing end of a pipe that is full and that nobody reads: a write to it waits for ever.
// Where the platform cannot make one, it ends the process with status 3.
int FullPipe();

// Forks a child that calls exit(0) and one that fails under RunProgram, each with standard
// error on the null device, and waits for each at most 10 seconds. Returns how they ended: "0
// 1" when with those statuses ("hung" for one killed at the deadline). Where the platform has
// no fork, it ends the process with status 3.
std::string ForkAnExitingAndAFailingChild();

// Records the state of the process that RunProgram changes on entry (POSIX: the dispositions of
// SIGPIPE and SIGXFSZ; Windows: the error mode), to compare it with later.
class TEntryState {
 public:
  TEntryState();
  // Whether the state is what it was when this was made.
  bool Unchanged() const;

 private:
  unsigned FSaved;
};

}  // namespace itembuf::test_kit
