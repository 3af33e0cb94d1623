// Number order of a board: a stable sort (mails from one sender keep their order in the logs),
// O(n log n).
#include "log/SORT.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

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

// Into a table, stable-sorted there, linked again: faster than merging the list in place, which is
// kept for when the table cannot be had.
bool SortByTable(ACB** first, ACB** last, long n) {
  // The number beside each record, so that sorting reads no record.
  std::vector<std::pair<int32_t, ACB*>> v;
  try {
    v.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (ACB* a = *first; a; a = a->next) v.emplace_back(a->number, a);
  std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].second->prev = i ? v[i - 1].second : nullptr;
    v[i].second->next = i + 1 < v.size() ? v[i + 1].second : nullptr;
  }
  *first = v.front().second;
  *last = v.back().second;
  return true;
}

void Progress(ACB* list) {
  if (progress::On())
    for (ACB* a = list; a && a->next; a = a->next) progress::Putf("%04d ", a->number);
  progress::Flush();
}

}  // namespace

void SortACB(ACB** first, ACB** last) {
  if (!*first || *first == *last) return;
  long n = 0;
  bool sorted = true;
  for (ACB* a = *first; a; a = a->next) {
    ++n;
    if (a->next && a->next->number < a->number) sorted = false;
  }
  // Most boards come from the logs already in number order.
  if (sorted || SortByTable(first, last, n)) {
    Progress(*first);
    return;
  }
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
  Progress(list);
}
