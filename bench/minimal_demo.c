/* The demonstration's standard output with nothing else: the same 164 bytes in the same
 * write(2) calls (one per flush: more of them on a character device, where every line end
 * flushes), one fstat of standard output to tell which, and one line read from standard input
 * before the last line break on a pipe or a file. The baseline of bench/demo_process.sh. */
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

static void Write(const char* text) {
  if (write(1, text, strlen(text)) < 0) _exit(1);
}

static void ReadLine(void) {
  char buffer[4096];
  ssize_t got;
  while ((got = read(0, buffer, sizeof buffer)) > 0) {
    if (memchr(buffer, '\n', (size_t)got) != NULL) return;
  }
}

int main(void) {
  struct stat out;
  if (fstat(1, &out) != 0) return 1;
  const int charDevice = S_ISCHR(out.st_mode);
  const char* const* chunks = charDevice ? kCharDevice : kStream;
  const size_t count =
      charDevice ? sizeof kCharDevice / sizeof *kCharDevice : sizeof kStream / sizeof *kStream;
  for (size_t i = 0; i < count; ++i) Write(chunks[i]);
  ReadLine();
  if (!charDevice) Write("\r\n");
  return 0;
}
