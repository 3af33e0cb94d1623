// Thread order of a board's articles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/records.h"

// A board's articles in the order of its list, with the numbers the chaining reads: one walk of
// the list fills it, as a record's numbers lie beside its link.
struct ListedArticles {
  std::vector<Article*> records;
  std::vector<int32_t> numbers, parents;

  void reserve(size_t n) {
    records.reserve(n);
    numbers.reserve(n);
    parents.reserve(n);
  }
  void add(Article* a) {
    records.push_back(a);
    numbers.push_back(a->number);
    parents.push_back(a->parentNumber);
  }
  size_t size() const { return records.size(); }
};

// Links the board's articles into thread order (threadNext/threadPrev, ArticleRoot).
void ChainThreads(Article* first);
// The same for the board's articles listed already; their numbers are taken over. When asked,
// `inThreadOrder` gets the records in thread order, for a walk that knows what comes next.
void ChainThreads(ListedArticles&& listed, std::vector<Article*>* inThreadOrder = nullptr);
