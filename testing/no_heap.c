// SPDX-License-Identifier: MIT
/* A heap that is exhausted from the first allocation on: preloaded (LD_PRELOAD) into a program,
 * every allocation of the C library's heap fails, the C++ runtime's start-up allocations
 * included. Nothing is ever handed out, so release has nothing to do. Test-only. */
#include <errno.h>
#include <stddef.h>

static void* Refuse(void) {
  errno = ENOMEM;
  return NULL;
}

void* malloc(size_t size) {
  (void)size;
  return Refuse();
}

void* calloc(size_t count, size_t size) {
  (void)count;
  (void)size;
  return Refuse();
}

void* realloc(void* block, size_t size) {
  (void)block;
  (void)size;
  return Refuse();
}

void* aligned_alloc(size_t alignment, size_t size) {
  (void)alignment;
  (void)size;
  return Refuse();
}

void* memalign(size_t alignment, size_t size) {
  (void)alignment;
  (void)size;
  return Refuse();
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  (void)block;
  (void)alignment;
  (void)size;
  return ENOMEM;
}

void free(void* block) { (void)block; }
