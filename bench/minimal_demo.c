// SPDX-License-Identifier: MIT
/* The demonstration's observable work with nothing else, written as a careful C program would
 * write it: standard input and output looked at once (fstat, fcntl), SIGPIPE and SIGXFSZ
 * ignored where they are at their default action, the same 164 bytes in the same write(2)
 * calls (one per flush: more of them on a character device, where every line end flushes),
 * each retried after EINTR, EAGAIN and short writes, and one line read from standard input by
 * the same end-of-line rules before the last line break on a pipe or a file. No heap, no
 * items. The floor of bench/process.sh, reported beside its goal. */
#include "c_demo_io.h"

/* The transcript and the length of each of its write(2) calls, on a character device (where
 * every line end flushes) and on a pipe or a file (where the last line break waits for the end
 * of the run): embedded by the build from the file that holds it (transcript.h). */
#include "transcript.h"

int main(void) {
  int inChar = 0, charDevice = 0;
  if (!Probe(0, &inChar) || !Probe(1, &charDevice)) return 1;
  IgnoreIfDefault(SIGPIPE);
  IgnoreIfDefault(SIGXFSZ);
  const unsigned char* chunks = charDevice ? kCharDevice : kStream;
  const size_t count = charDevice ? sizeof kCharDevice : sizeof kStream;
  const char* next = kTranscript;
  for (size_t i = 0; i < count; ++i) {
    WriteAll(next, chunks[i]);
    next += chunks[i];
  }
  ReadLine();
  /* What the chunks left: the last line break, on a pipe or a file. */
  const char* const end = kTranscript + sizeof kTranscript - 1;
  if (next != end) WriteAll(next, (size_t)(end - next));
  return 0;
}
