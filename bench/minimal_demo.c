// SPDX-License-Identifier: MIT
/* The demonstration's observable work with nothing else, written as a careful C program would
 * write it: standard input and output looked at once (fstat, fcntl), SIGPIPE and SIGXFSZ
 * ignored where they are at their default action, the same 164 bytes in the same write(2)
 * calls (one per flush: more of them on a character device, where every line end flushes),
 * each retried after EINTR, EAGAIN and short writes, and one line read from standard input by
 * the same end-of-line rules before the last line break on a pipe or a file. No heap, no
 * items. The floor of bench/demo_process.sh, reported beside its goal. */
#include <string.h>

#include "c_demo_io.h"

/* On a character device. */
static const char* const kCharDevice[] = {
    "(\r\n",
    " A",
    " B",
    " C",
    " 10",
    " 20",
    " 30",
    ") BufCount= 6\r\n",
    "\r\n",
    " A",
    " 10",
    "\r\n",
    "(\r\n",
    " 30",
    " 20",
    " 10",
    " C",
    " B",
    " A",
    ") BufCount= 6\r\n",
    "\r\n",
    "(\r\n",
    " A",
    " B",
    " C",
    " 10",
    " 20",
    " 30",
    ") BufCount= 6\r\n",
    "\r\n",
    "(\r\n",
    " 10",
    " 20",
    " 30",
    " A",
    " B",
    " C",
    ") BufCount= 6\r\n",
    "\r\n",
    " 10",
    " 20",
    " 30",
    " A",
    " B",
    " C",
    "\r\n",
};

/* On a pipe or a file; the last line break waits for the end of the run. */
static const char* const kStream[] = {
    "(\r\n A",
    " B",
    " C",
    " 10",
    " 20",
    " 30",
    ") BufCount= 6\r\n\r\n A",
    " 10",
    "\r\n(\r\n 30",
    " 20",
    " 10",
    " C",
    " B",
    " A",
    ") BufCount= 6\r\n\r\n(\r\n A",
    " B",
    " C",
    " 10",
    " 20",
    " 30",
    ") BufCount= 6\r\n\r\n(\r\n 10",
    " 20",
    " 30",
    " A",
    " B",
    " C",
    ") BufCount= 6\r\n\r\n 10",
    " 20",
    " 30",
    " A",
    " B",
    " C",
};

int main(void) {
  int inChar = 0, charDevice = 0;
  if (!Probe(0, &inChar) || !Probe(1, &charDevice)) return 1;
  IgnoreIfDefault(SIGPIPE);
  IgnoreIfDefault(SIGXFSZ);
  const char* const* chunks = charDevice ? kCharDevice : kStream;
  const size_t count =
      charDevice ? sizeof kCharDevice / sizeof *kCharDevice : sizeof kStream / sizeof *kStream;
  for (size_t i = 0; i < count; ++i) WriteAll(chunks[i], strlen(chunks[i]));
  ReadLine();
  if (!charDevice) WriteAll("\r\n", 2);
  return 0;
}
