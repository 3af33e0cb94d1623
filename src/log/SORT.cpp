// Number order of a board: a stable merge sort of the article list (mails from one sender keep
// their order in the logs), O(n log n) and without allocation.
#include "log/SORT.h"

#include "log/PROGRESS.h"
#include "main/REVUVA.h"

namespace {

// Merges two sorted runs linked through `next`; on equal numbers the left run goes first.
ACB* Merge(ACB* a, ACB* b, ACB** tail) {
  ACB head;
  ACB* t = &head;
  while (a && b) {
    if (b->number < a->number) {
      t->next = b;
      b = b->next;
    } else {
      t->next = a;
      a = a->next;
    }
    t = t->next;
  }
  t->next = a ? a : b;
  while (t->next) t = t->next;
  *tail = t;
  return head.next;
}

// Cuts off the first `n` articles of the list at `p`; returns the rest.
ACB* Split(ACB* p, long n) {
  for (long i = 1; p && i < n; ++i) p = p->next;
  if (!p) return nullptr;
  ACB* rest = p->next;
  p->next = nullptr;
  return rest;
}

}  // namespace

void SortACB(ACB** first, ACB** last) {
  if (!*first || *first == *last) return;
  long n = 0;
  for (ACB* a = *first; a; a = a->next) ++n;
  ACB* list = *first;
  for (long width = 1; width < n; width *= 2) {
    ACB head;
    ACB* tail = &head;
    ACB* rest = list;
    while (rest) {
      ACB* left = rest;
      ACB* right = Split(left, width);
      rest = Split(right, width);
      ACB* mergedTail;
      tail->next = Merge(left, right, &mergedTail);
      tail = mergedTail;
    }
    list = head.next;
  }
  ACB* prev = nullptr;
  for (ACB* a = list; a; a = a->next) {
    a->prev = prev;
    prev = a;
  }
  *first = list;
  *last = prev;
  if (progress::On())
    for (ACB* a = list; a && a->next; a = a->next) progress::Putf("%04d ", a->number);
  progress::Flush();
}
