// SPDX-License-Identifier: MIT
/* The demonstration's whole work, written as a careful C program would write it: the buffer and
 * its six items as malloc'ed objects, a node per insertion and a free per removal (Reverse
 * through a temporary buffer, Put(Get) to rotate, the drain freeing each item), numbers
 * formatted into a 128-byte output buffer that is flushed by the same rules (after every item,
 * at a line end only on a character device, at the end of the run), standard input and output
 * looked at once, SIGPIPE and SIGXFSZ ignored where they are at their default action and put
 * back at the end, every write retried after EINTR, EAGAIN and short writes, and the line read
 * by the same rules, and the one registration a fork-safe C library makes at load, fork
 * handlers that hand a child its lock free (pthread_atfork; the program's own lock, held around
 * its buffer's changes, as itembuf's are). What itembuf-demo does, without its library: the
 * goal of bench/process.sh. */
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "c_demo_io.h"

struct Item {
  int isNumber;
  int32_t value; /* the character's code, or the number */
};

struct Node {
  struct Item* item;
  struct Node* next;
};

struct Buffer {
  int32_t count;
  struct Node* head;
  struct Node* tail;
};

/* A lock a fork takes first and the child finds free, as a fork-safe library keeps its own. */
static atomic_flag gBusy = ATOMIC_FLAG_INIT;
static void TakeForFork(void) {
  while (atomic_flag_test_and_set(&gBusy)) {
  }
}
static void FreeAfterFork(void) { atomic_flag_clear(&gBusy); }
__attribute__((constructor(101))) static void RegisterForkHandlers(void) {
  (void)pthread_atfork(TakeForFork, FreeAfterFork, FreeAfterFork);
}

static char gOut[128];
static size_t gLength;
static int gCharDevice;

static void* Allocate(size_t size) {
  void* block = malloc(size);
  if (block == NULL) _exit(1);
  return block;
}

static void Flush(void) {
  if (gLength == 0) return;
  WriteAll(gOut, gLength);
  gLength = 0;
}

static void WriteBytes(const char* data, size_t size) {
  while (size > 0) {
    size_t chunk = sizeof gOut - gLength;
    if (chunk > size) chunk = size;
    memcpy(gOut + gLength, data, chunk);
    gLength += chunk;
    data += chunk;
    size -= chunk;
    if (gLength == sizeof gOut) Flush();
  }
}

static void WriteInt(int32_t value) {
  char digits[11];
  char* end = digits + sizeof digits;
  char* first = end;
  uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  do {
    *--first = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--first = '-';
  WriteBytes(first, (size_t)(end - first));
}

static void WriteLine(void) {
  WriteBytes("\r\n", 2);
  if (gCharDevice) Flush();
}

static struct Item* NewItem(int isNumber, int32_t value) {
  struct Item* item = Allocate(sizeof *item);
  item->isNumber = isNumber;
  item->value = value;
  return item;
}

static void Put(struct Buffer* buffer, struct Item* item) {
  struct Node* node = Allocate(sizeof *node);
  node->item = item;
  node->next = NULL;
  if (buffer->tail != NULL) buffer->tail->next = node;
  buffer->tail = node;
  ++buffer->count;
  if (buffer->head == NULL) buffer->head = node;
}

static void Push(struct Buffer* buffer, struct Item* item) {
  struct Node* node = Allocate(sizeof *node);
  node->item = item;
  node->next = buffer->head;
  buffer->head = node;
  ++buffer->count;
  if (buffer->tail == NULL) buffer->tail = node;
}

static struct Item* Get(struct Buffer* buffer) {
  struct Node* front = buffer->head;
  if (front == NULL) return NULL;
  struct Item* item = front->item;
  buffer->head = front->next;
  free(front);
  if (--buffer->count == 0) buffer->tail = NULL;
  return item;
}

static struct Item* ItemAt(const struct Buffer* buffer, int32_t n) {
  if (n < 1 || n > buffer->count) return NULL;
  const struct Node* node = buffer->head;
  while (--n > 0) node = node->next;
  return node->item;
}

static void Reverse(struct Buffer* buffer) {
  struct Buffer* temp = Allocate(sizeof *temp);
  memset(temp, 0, sizeof *temp);
  for (struct Item* item; (item = Get(buffer)) != NULL;) Push(temp, item);
  for (struct Item* item; (item = Get(temp)) != NULL;) Put(buffer, item);
  free(temp);
}

static void PrintItem(const struct Item* item) {
  if (item->isNumber) {
    WriteBytes(" ", 1);
    WriteInt(item->value);
  } else {
    const char field[2] = {' ', (char)item->value};
    WriteBytes(field, 2);
  }
  Flush();
}

static void PrintBuffer(const struct Buffer* buffer) {
  WriteBytes("(", 1);
  WriteLine();
  for (const struct Node* node = buffer->head; node != NULL; node = node->next) {
    PrintItem(node->item);
  }
  WriteBytes(") BufCount= ", 12);
  WriteInt(buffer->count);
  WriteLine();
}

static void RestoreDefault(int signal) {
  struct sigaction initial;
  memset(&initial, 0, sizeof initial);
  initial.sa_handler = SIG_DFL;
  sigaction(signal, &initial, NULL);
}

int main(void) {
  const int pipeIgnored = IgnoreIfDefault(SIGPIPE);
  const int sizeIgnored = IgnoreIfDefault(SIGXFSZ);
  int inChar = 0;
  if (!Probe(0, &inChar) || !Probe(1, &gCharDevice)) return 1;
  struct Buffer* buffer = Allocate(sizeof *buffer);
  memset(buffer, 0, sizeof *buffer);
  Put(buffer, NewItem(0, 'A'));
  Put(buffer, NewItem(0, 'B'));
  Put(buffer, NewItem(0, 'C'));
  Put(buffer, NewItem(1, 10));
  Put(buffer, NewItem(1, 20));
  Put(buffer, NewItem(1, 30));
  PrintBuffer(buffer);
  WriteLine();
  PrintItem(ItemAt(buffer, 1));
  PrintItem(ItemAt(buffer, 4));
  WriteLine();
  for (int turn = 0; turn < 2; ++turn) {
    Reverse(buffer);
    PrintBuffer(buffer);
    WriteLine();
  }
  for (int turn = 0; turn < 3; ++turn) Put(buffer, Get(buffer));
  PrintBuffer(buffer);
  WriteLine();
  while (buffer->count != 0) {
    struct Item* item = Get(buffer);
    PrintItem(item);
    free(item);
  }
  WriteLine();
  free(buffer);
  ReadLine();
  Flush();
  if (pipeIgnored) RestoreDefault(SIGPIPE);
  if (sizeIgnored) RestoreDefault(SIGXFSZ);
  return 0;
}
