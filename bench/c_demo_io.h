// SPDX-License-Identifier: MIT
/* What the two C baselines of the demonstration (minimal_demo.c, same_work_demo.c) share, as a
 * careful C program would write it: SIGPIPE and SIGXFSZ ignored where they are at their default
 * action, a look at a standard descriptor, every write retried after EINTR, EAGAIN and short
 * writes, and the line read by the demonstration's rules. Any failure ends the program with
 * status 1. */
#ifndef ITEMBUF_BENCH_C_DEMO_IO_H
#define ITEMBUF_BENCH_C_DEMO_IO_H

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Ignores `signal` when it is at its default action; returns whether it did. */
static int IgnoreIfDefault(int signal) {
  struct sigaction current;
  if (sigaction(signal, NULL, &current) != 0 || current.sa_handler != SIG_DFL) return 0;
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  return sigaction(signal, &ignore, NULL) == 0;
}

/* Whether `fd` is open, and whether it is a character device. */
static int Probe(int fd, int* charDevice) {
  struct stat info;
  if (fstat(fd, &info) != 0 || fcntl(fd, F_GETFL) < 0) return 0;
  *charDevice = S_ISCHR(info.st_mode);
  return 1;
}

static void Wait(int fd, short events) {
  struct pollfd watch = {fd, events, 0};
  while (poll(&watch, 1, -1) < 0) {
    if (errno != EINTR) _exit(1);
  }
}

static void WriteAll(const char* data, size_t left) {
  while (left > 0) {
    const ssize_t written = write(1, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      Wait(1, POLLOUT);
      continue;
    }
    if (written <= 0) _exit(1);
    data += written;
    left -= (size_t)written;
  }
}

/* Reads up to the end of the line: LF, CR LF, byte 26 or the end of input. */
static void ReadLine(void) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) {
      Wait(0, POLLIN);
      continue;
    }
    if (got <= 0) return;
    if (memchr(buffer, '\n', (size_t)got) != NULL || memchr(buffer, 26, (size_t)got) != NULL) {
      return;
    }
  }
}

#endif
