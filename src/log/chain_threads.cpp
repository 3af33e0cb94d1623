// Thread order of a board. The articles are taken in number order; an article not yet linked
// starts a thread, and each article is followed at once by its responses (the later articles, in
// number order, whose parent number is its number), each with its own responses before the next.
// Responses are found through an index of parent numbers instead of a scan of the whole list, and
// the depth of a thread is kept on a stack of our own, so a long chain of answers cannot exhaust
// the call stack.
#include "log/chain_threads.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "model/records.h"

namespace {

struct Index {
  // (parent number, position in number order) of every article that answers another, sorted.
  std::vector<std::pair<int32_t, size_t>> byParent;
  // Next entry of byParent that may still be unlinked (a skip list with path halving).
  std::vector<size_t> skip;

  size_t alive(size_t k) {
    while (k < skip.size() && skip[k] != k) {
      skip[k] = skip[skip[k]];  // the last entry points to itself, so this stays in range
      k = skip[k];
    }
    return k;
  }
};

// With every number once (a numbered board), each response has exactly one article it can
// answer, so the threads are a forest whose children stand in number order: linked in one pass.
bool ChainUnique(const std::vector<Article*>& arts) {
  const size_t n = arts.size();
  const int32_t lo = arts.front()->number, hi = arts.back()->number;
  if (hi - static_cast<int64_t>(lo) > 4 * static_cast<int64_t>(n) + 1024) return false;
  std::vector<int32_t> at(static_cast<size_t>(hi - lo) + 1, -1);  // position of each number
  for (size_t i = 0; i < n; ++i) at[static_cast<size_t>(arts[i]->number - lo)] = static_cast<int32_t>(i);
  std::vector<int32_t> firstChild(n, -1), lastChild(n, -1), nextSibling(n, -1);
  for (size_t i = 0; i < n; ++i) {
    int32_t p = arts[i]->parentNumber;
    if (p == -1 || p < lo || p > hi) continue;
    int32_t pi = at[static_cast<size_t>(p - lo)];
    if (pi < 0 || static_cast<size_t>(pi) >= i) continue;  // not in the board, or not earlier
    if (lastChild[static_cast<size_t>(pi)] < 0) firstChild[static_cast<size_t>(pi)] = static_cast<int32_t>(i);
    else nextSibling[static_cast<size_t>(lastChild[static_cast<size_t>(pi)])] = static_cast<int32_t>(i);
    lastChild[static_cast<size_t>(pi)] = static_cast<int32_t>(i);
  }
  std::vector<char> child(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (firstChild[i] >= 0)
      for (int32_t c = firstChild[i]; c >= 0; c = nextSibling[static_cast<size_t>(c)])
        child[static_cast<size_t>(c)] = 1;
  Article* tail = nullptr;
  std::vector<int32_t> stack;
  for (size_t r = 0; r < n; ++r) {
    if (child[r]) continue;
    arts[r]->flags |= ArticleRoot;
    stack.push_back(static_cast<int32_t>(r));
    while (!stack.empty()) {
      int32_t i = stack.back();
      stack.pop_back();
      Article* a = arts[static_cast<size_t>(i)];
      a->threadPrev = tail;
      a->threadNext = nullptr;
      if (tail) tail->threadNext = a;
      tail = a;
      // Children go on the stack last first, so the first is taken next.
      size_t mark = stack.size();
      for (int32_t c = firstChild[static_cast<size_t>(i)]; c >= 0; c = nextSibling[static_cast<size_t>(c)])
        stack.push_back(c);
      std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
  }
  return true;
}

}  // namespace

void ChainThreads(Article* first) {
  std::vector<Article*> arts;
  for (Article* a = first; a; a = a->next) arts.push_back(a);
  ChainThreads(arts);
}

void ChainThreads(const std::vector<Article*>& arts) {
  bool unique = true;
  for (size_t i = 1; i < arts.size() && unique; ++i) unique = arts[i - 1]->number < arts[i]->number;
  const size_t n = arts.size();
  if (n && unique && ChainUnique(arts)) {
    for (Article* a : arts)
      a->flags &= static_cast<uint16_t>(~(ArticleRead | ArticleChainSpare | ArticleMarked));
    return;
  }

  Index ix;
  std::vector<size_t> where(n, SIZE_MAX);  // entry of each article in byParent
  for (size_t i = 0; i < n; ++i)
    if (arts[i]->parentNumber != -1) ix.byParent.emplace_back(arts[i]->parentNumber, i);
  std::sort(ix.byParent.begin(), ix.byParent.end());
  ix.skip.resize(ix.byParent.size() + 1);
  for (size_t k = 0; k <= ix.byParent.size(); ++k) ix.skip[k] = k;
  for (size_t k = 0; k < ix.byParent.size(); ++k) where[ix.byParent[k].second] = k;

  std::vector<char> linked(n, 0);
  auto take = [&](size_t i) {
    linked[i] = 1;
    if (where[i] != SIZE_MAX) ix.skip[where[i]] = where[i] + 1;
  };
  // The first unlinked response to article p: a later article whose parent is p's number.
  auto nextChild = [&](size_t p) -> size_t {
    std::pair<int32_t, size_t> key(arts[p]->number, p + 1);
    size_t k = static_cast<size_t>(std::lower_bound(ix.byParent.begin(), ix.byParent.end(), key) -
                                   ix.byParent.begin());
    k = ix.alive(k);
    if (k < ix.byParent.size() && ix.byParent[k].first == arts[p]->number) return ix.byParent[k].second;
    return SIZE_MAX;
  };

  Article* tail = nullptr;
  auto link = [&](size_t i) {
    Article* a = arts[i];
    a->threadPrev = tail;
    a->threadNext = nullptr;
    if (tail) tail->threadNext = a;
    tail = a;
  };
  std::vector<size_t> stack;
  for (size_t i = 0; i < n; ++i) {
    if (linked[i]) continue;
    take(i);
    arts[i]->flags |= ArticleRoot;
    link(i);
    stack.push_back(i);
    while (!stack.empty()) {
      size_t c = nextChild(stack.back());
      if (c == SIZE_MAX) {
        stack.pop_back();
        continue;
      }
      take(c);
      link(c);
      stack.push_back(c);
    }
  }
  for (Article* a : arts)
    a->flags &= static_cast<uint16_t>(~(ArticleRead | ArticleChainSpare | ArticleMarked));
}
