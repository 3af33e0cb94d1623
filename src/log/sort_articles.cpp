// Number order of a board: a stable sort (mails from one sender keep their order in the logs),
// O(n log n).
#include "log/sort_articles.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "model/records.h"

namespace {

// Merges two sorted runs linked through `next`; on equal numbers the left run goes first.
Article* Merge(Article* a, Article* b, Article** tail) {
  Article head;
  Article* t = &head;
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
Article* Split(Article* p, long n) {
  for (long i = 1; p && i < n; ++i) p = p->next;
  if (!p) return nullptr;
  Article* rest = p->next;
  p->next = nullptr;
  return rest;
}

// Into a table, stable-sorted there, linked again: faster than merging the list in place, which is
// kept for when the table cannot be had.
bool SortByTable(Article** first, Article** last, long n) {
  // The number beside each record, so that sorting reads no record.
  std::vector<std::pair<int32_t, Article*>> v;
  try {
    v.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Article* a = *first; a; a = a->next) v.emplace_back(a->number, a);
  std::stable_sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < v.size(); ++i) {
    v[i].second->prev = i ? v[i - 1].second : nullptr;
    v[i].second->next = i + 1 < v.size() ? v[i + 1].second : nullptr;
  }
  *first = v.front().second;
  *last = v.back().second;
  return true;
}

}  // namespace

void SortArticles(Article** first, Article** last) {
  if (!*first || *first == *last) return;
  long n = 0;
  bool sorted = true;
  for (Article* a = *first; a; a = a->next) {
    ++n;
    if (a->next && a->next->number < a->number) sorted = false;
  }
  // Most boards come from the logs already in number order.
  if (sorted || SortByTable(first, last, n)) return;
  Article* list = *first;
  for (long width = 1; width < n; width *= 2) {
    Article head;
    Article* tail = &head;
    Article* rest = list;
    while (rest) {
      Article* left = rest;
      Article* right = Split(left, width);
      rest = Split(right, width);
      Article* mergedTail;
      tail->next = Merge(left, right, &mergedTail);
      tail = mergedTail;
    }
    list = head.next;
  }
  Article* prev = nullptr;
  for (Article* a = list; a; a = a->next) {
    a->prev = prev;
    prev = a;
  }
  *first = list;
  *last = prev;
}
