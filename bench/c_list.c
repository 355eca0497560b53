// SPDX-License-Identifier: MIT
#include "c_list.h"

#include <stdlib.h>

// Singly linked list whose head and tail are both null exactly when count is 0. Reversing, cloning
// and emptying are loops over get, put and push, so they rely on these keeping that rule. The list
// owns its nodes, not the items.
int CListPut(struct CList* list, void* item) {
  struct CNode* node = malloc(sizeof *node);
  if (node == NULL) return -1;
  node->item = item;
  node->next = NULL;
  if (list->tail != NULL) list->tail->next = node;
  list->tail = node;
  ++list->count;
  if (list->head == NULL) list->head = node;
  return 0;
}

int CListPush(struct CList* list, void* item) {
  struct CNode* node = malloc(sizeof *node);
  if (node == NULL) return -1;
  node->item = item;
  node->next = list->head;
  list->head = node;
  ++list->count;
  if (list->tail == NULL) list->tail = node;
  return 0;
}

void* CListGet(struct CList* list) {
  struct CNode* front = list->head;
  if (front == NULL) return NULL;
  void* item = front->item;
  list->head = front->next;
  free(front);
  // Otherwise tail would keep pointing at the freed node and the next CListPut would write through
  // it.
  if (--list->count == 0) list->tail = NULL;
  return item;
}

void* CListItemAt(const struct CList* list, int n) {
  // Also rejects every n on an empty list, so the walk below needs no null check; n = 1 takes no
  // step.
  if (n < 1 || n > list->count) return NULL;
  const struct CNode* node = list->head;
  while (--n > 0) node = node->next;
  return node->item;
}

void CListReverse(struct CList* list) {
  // Pushing A, B, C here leaves C, B, A, which the second loop appends in that order.
  struct CList temp = {0, NULL, NULL};
  void* item;
  while ((item = CListGet(list)) != NULL) CListPush(&temp, item);
  while ((item = CListGet(&temp)) != NULL) CListPut(list, item);
}

struct CList CListClone(struct CList* list) {
  struct CList copy = {0, NULL, NULL};
  // A full turn of get and put restores the original order.
  for (int left = list->count; left > 0; --left) {
    void* item = CListGet(list);
    CListPut(list, item);
    CListPut(&copy, item);
  }
  return copy;
}

void CListRemoveAll(struct CList* list, void (*release)(void*)) {
  for (int left = list->count; left > 0; --left) {
    void* item = CListGet(list);
    if (release != NULL) release(item);
  }
}
