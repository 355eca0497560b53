// SPDX-License-Identifier: MIT
/* A plain C singly linked list of pointers with head, tail and count, its operations in a
 * translation unit of their own (c_list.c): what a C library would offer, called out of line
 * as a library's operations are. A baseline of bench/instructions.cc. */
#ifndef ITEMBUF_BENCH_C_LIST_H
#define ITEMBUF_BENCH_C_LIST_H

#ifdef __cplusplus
extern "C" {
#endif

struct CNode {
  void* item;
  struct CNode* next;
};

struct CList {
  int count;
  struct CNode* head;
  struct CNode* tail;
};

/* 0 on success, -1 when the heap is exhausted (the list is then unchanged). */
int CListPut(struct CList* list, void* item);
int CListPush(struct CList* list, void* item);
/* The front item, taken out; NULL when empty. */
void* CListGet(struct CList* list);
/* The n-th item (1-based); NULL out of range. */
void* CListItemAt(const struct CList* list, int n);
/* Through a temporary list and back: 2n allocations and 2n releases, as TBuffer::Reverse. */
void CListReverse(struct CList* list);
/* A copy sharing the items, rotating this list once round: 2n allocations, n releases. */
struct CList CListClone(struct CList* list);
/* Takes every item out; frees each with `release` when it is not NULL. */
void CListRemoveAll(struct CList* list, void (*release)(void*));

#ifdef __cplusplus
}
#endif

#endif
