// Thread order of a board. The articles are taken in number order; an article not yet linked
// starts a thread, and each article is followed at once by its responses (the later articles, in
// number order, whose parent number is its number), each with its own responses before the next.
// Responses are found through an index of parent numbers instead of a scan of the whole list, and
// the depth of a thread is kept on a stack of our own, so a long chain of answers cannot exhaust
// the call stack.
//
// The records are read once, for their numbers, and written once, in thread order: a board's
// records seldom fit the cache, and every further pass over them was a cache miss a record.
#include "log/chain_threads.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "model/records.h"

namespace {

// The board's numbers by position in number order, and the thread order worked out of them.
struct Chain {
  std::vector<int32_t> number, parent;
  std::vector<int32_t> order;  // positions, in thread order
  std::vector<char> root;      // by position: begins a thread
};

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
// answer, so the threads are a forest whose children stand in number order, each parent before
// its children. Its order (each article followed by its responses' subtrees, in number order) is
// laid out from the sizes of the subtrees in two passes, without a stack: no branch depends on
// the shape of the threads. The roots are the children of one more node, `top`.
bool OrderUnique(Chain& ch) {
  const size_t n = ch.number.size();
  const int32_t lo = ch.number.front(), hi = ch.number.back();
  if (hi - static_cast<int64_t>(lo) > 4 * static_cast<int64_t>(n) + 1024) return false;
  std::vector<int32_t> at(static_cast<size_t>(hi - lo) + 1, -1);  // position of each number
  for (size_t i = 0; i < n; ++i) at[static_cast<size_t>(ch.number[i] - lo)] = static_cast<int32_t>(i);
  const uint32_t top = static_cast<uint32_t>(n);
  std::vector<uint32_t> parentAt(n);  // position of the article answered, or top
  for (size_t i = 0; i < n; ++i) {
    const int32_t p = ch.parent[i];
    const int32_t pi = p >= lo && p <= hi ? at[static_cast<size_t>(p - lo)] : -1;
    // An answer to no article, or to one not on the board or not before it, begins a thread.
    parentAt[i] = pi >= 0 && static_cast<size_t>(pi) < i ? static_cast<uint32_t>(pi) : top;
  }
  std::vector<uint32_t> size(n + 1, 1);  // of each subtree
  for (size_t i = n; i-- > 0;) size[parentAt[i]] += size[i];
  // Where each subtree begins in the order: a parent's first child right after it, each next
  // sibling after the one before's subtree.
  std::vector<uint32_t> nextFree(n + 1);
  nextFree[n] = 0;
  ch.order.resize(n);
  ch.root.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = parentAt[i];
    const uint32_t pos = nextFree[p];
    nextFree[p] = pos + size[i];
    nextFree[i] = pos + 1;
    ch.order[pos] = static_cast<int32_t>(i);
    ch.root[i] = p == top;
  }
  return true;
}

// Any numbers: a number may stand several times (mail, the free board), and a response answers
// the first article before it of its parent's number that is not yet linked.
void OrderAny(Chain& ch) {
  const size_t n = ch.number.size();
  Index ix;
  std::vector<size_t> where(n, SIZE_MAX);  // entry of each article in byParent
  for (size_t i = 0; i < n; ++i)
    if (ch.parent[i] != -1) ix.byParent.emplace_back(ch.parent[i], i);
  std::sort(ix.byParent.begin(), ix.byParent.end());
  ix.skip.resize(ix.byParent.size() + 1);
  for (size_t k = 0; k <= ix.byParent.size(); ++k) ix.skip[k] = k;
  for (size_t k = 0; k < ix.byParent.size(); ++k) where[ix.byParent[k].second] = k;

  std::vector<char> linked(n, 0);
  auto take = [&](size_t i) {
    linked[i] = 1;
    if (where[i] != SIZE_MAX) ix.skip[where[i]] = where[i] + 1;
    ch.order.push_back(static_cast<int32_t>(i));
  };
  // The first unlinked response to article p: a later article whose parent is p's number.
  auto nextChild = [&](size_t p) -> size_t {
    std::pair<int32_t, size_t> key(ch.number[p], p + 1);
    size_t k = static_cast<size_t>(std::lower_bound(ix.byParent.begin(), ix.byParent.end(), key) -
                                   ix.byParent.begin());
    k = ix.alive(k);
    if (k < ix.byParent.size() && ix.byParent[k].first == ch.number[p]) return ix.byParent[k].second;
    return SIZE_MAX;
  };

  ch.root.assign(n, 0);
  ch.order.reserve(n);
  std::vector<size_t> stack;
  for (size_t i = 0; i < n; ++i) {
    if (linked[i]) continue;
    ch.root[i] = 1;
    take(i);
    stack.push_back(i);
    while (!stack.empty()) {
      size_t c = nextChild(stack.back());
      if (c == SIZE_MAX) {
        stack.pop_back();
        continue;
      }
      take(c);
      stack.push_back(c);
    }
  }
}

}  // namespace

void ChainThreads(Article* first) {
  ListedArticles listed;
  for (Article* a = first; a; a = a->next) listed.add(a);
  ChainThreads(std::move(listed));
}

void ChainThreads(ListedArticles&& listed, std::vector<Article*>* inThreadOrder) {
  const size_t n = listed.size();
  if (inThreadOrder) inThreadOrder->clear();
  if (n == 0) return;
  const std::vector<Article*>& arts = listed.records;
  Chain ch;
  ch.number = std::move(listed.numbers);
  ch.parent = std::move(listed.parents);
  bool unique = true;
  for (size_t i = 1; i < n && unique; ++i)
    if (ch.number[i - 1] >= ch.number[i]) unique = false;
  if (!unique || !OrderUnique(ch)) OrderAny(ch);
  // Every article stands once in the order: linked, marked as a root or not, and its reading
  // state cleared, in one write. The order leaps about the board's records, which seldom fit the
  // cache: the ones a few writes ahead are fetched meanwhile.
  constexpr uint16_t kCleared = ArticleRead | ArticleChainSpare | ArticleMarked;
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < n && k < kAhead; ++k) __builtin_prefetch(arts[static_cast<size_t>(ch.order[k])], 1);
  if (inThreadOrder) inThreadOrder->resize(n);
  Article* prev = nullptr;
  for (size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) __builtin_prefetch(arts[static_cast<size_t>(ch.order[k + kAhead])], 1);
    const size_t i = static_cast<size_t>(ch.order[k]);
    Article* a = arts[i];
    a->threadPrev = prev;
    a->threadNext = k + 1 < n ? arts[static_cast<size_t>(ch.order[k + 1])] : nullptr;
    a->flags = static_cast<uint16_t>((a->flags & ~kCleared) | (ch.root[i] ? ArticleRoot : 0));
    if (inThreadOrder) (*inThreadOrder)[k] = a;
    prev = a;
  }
}
