// SPDX-License-Identifier: MIT
/* The demonstration's observable work with nothing else, written as a careful C program would
 * write it: standard input and output looked at once (fstat, fcntl), SIGPIPE and SIGXFSZ
 * ignored where they are at their default action, the same 164 bytes in the same write(2)
 * calls (one per flush: more of them on a character device, where every line end flushes),
 * each retried after EINTR, EAGAIN and short writes, and one line read from standard input by
 * the same end-of-line rules before the last line break on a pipe or a file. No heap, no
 * items. The baseline of bench/demo_process.sh. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

static void IgnoreIfDefault(int signal) {
  struct sigaction current;
  if (sigaction(signal, NULL, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(signal, &ignore, NULL);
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
  while (poll(&watch, 1, -1) < 0 && errno == EINTR) {
  }
}

static void Write(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t written = write(1, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      Wait(1, POLLOUT);
      continue;
    }
    if (written <= 0) _exit(1);
    text += written;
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

int main(void) {
  int inChar = 0, charDevice = 0;
  if (!Probe(0, &inChar) || !Probe(1, &charDevice)) return 1;
  IgnoreIfDefault(SIGPIPE);
  IgnoreIfDefault(SIGXFSZ);
  const char* const* chunks = charDevice ? kCharDevice : kStream;
  const size_t count =
      charDevice ? sizeof kCharDevice / sizeof *kCharDevice : sizeof kStream / sizeof *kStream;
  for (size_t i = 0; i < count; ++i) Write(chunks[i]);
  ReadLine();
  if (!charDevice) Write("\r\n");
  return 0;
}
