// Number order and thread order of the boards, each from one walk of its list.
#include "log/sort_boards.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "log/chain_threads.h"
#include "log/progress.h"
#include "log/board_walks.h"
#include "model/record_lists.h"
#include "model/records.h"
#include "platform/cpus.h"

namespace {

// Puts the listed articles of `b` in number order, stable (mails from one sender keep their order
// in the logs), its list linked so. Most boards come from the logs in that order already.
void SortListed(Board* b, ListedArticles& listed) {
  const std::vector<int32_t>& numbers = listed.numbers;
  const size_t n = listed.size();
  if (std::is_sorted(numbers.begin(), numbers.end())) return;
  // Number and place in the list: the place breaks ties, so a plain sort keeps the order stable.
  std::vector<std::pair<int32_t, uint32_t>> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = {numbers[i], static_cast<uint32_t>(i)};
  std::sort(order.begin(), order.end());
  ListedArticles sorted;
  sorted.reserve(n);
  for (const auto& [number, i] : order) {
    sorted.records.push_back(listed.records[i]);
    sorted.numbers.push_back(number);
    sorted.parents.push_back(listed.parents[i]);
  }
  listed = std::move(sorted);
  // The links are written in the new order, which leaps about the records: the ones a few
  // writes ahead are fetched meanwhile.
  constexpr size_t kAhead = 8;
  const std::vector<Article*>& arts = listed.records;
  for (size_t i = 0; i < n && i < kAhead; ++i) __builtin_prefetch(arts[i], 1);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(arts[i + kAhead], 1);
    arts[i]->prev = i ? arts[i - 1] : nullptr;
    arts[i]->next = i + 1 < n ? arts[i + 1] : nullptr;
  }
  b->firstArticle = arts.front();
  b->lastArticle = arts.back();
}

// An empty table with room for the board's articles.
ListedArticles RoomFor(const Board* b) {
  ListedArticles listed;
  listed.reserve(static_cast<size_t>(std::max(b->articleCount, 0)));
  return listed;
}

void SortAndChainListed(Board* b, ListedArticles& listed, std::vector<Article*>* inThreadOrder = nullptr) {
  SortListed(b, listed);
  ChainThreads(std::move(listed), inThreadOrder);
}

}  // namespace

void SortAndChainBoard(Board* b, std::vector<Article*>* inThreadOrder) {
  // The walk of a long list is a cache miss a record: it is walked once, for the records and their
  // numbers, which the sorting and the chaining then take from the table.
  ListedArticles listed = RoomFor(b);
  for (Article* a = b->firstArticle; a; a = a->next) listed.add(a);
  SortAndChainListed(b, listed, inThreadOrder);
}

void SortAndChainBoards(BoardList* list) {
  std::vector<Board*> boards;
  for (Board* b = list->firstBoard; b; b = b->next) boards.push_back(b);
  // Boards are independent: a few threads take the next ones in turn, several at a time, whose
  // lists they walk together (WalkBoardsInTurns). Only this thread draws the status line, with
  // the board it chains; it takes the first itself, so that the line shows however quickly the
  // helpers take the rest.
  const unsigned helpers = cpus::Helpers(boards.size(), kMostListWalkers);
  const int together = BoardsTogether(boards.size(), helpers + 1);
  std::atomic<size_t> next{1};
  cpus::RunShared(helpers, [&](unsigned runner) {
    std::vector<Board*> mine;
    std::vector<ListedArticles> listed(static_cast<size_t>(together));
    for (bool first = runner == 0;;) {
      mine.clear();
      while (mine.size() < listed.size()) {
        const size_t i = first ? 0 : next++;
        first = false;
        if (i >= boards.size()) break;
        mine.push_back(boards[i]);
      }
      if (mine.empty()) return;
      for (size_t k = 0; k < mine.size(); ++k) listed[k] = RoomFor(mine[k]);
      size_t taken = 0;
      WalkBoardsInTurns(
          mine.data(), together, [&] { return taken < mine.size() ? taken++ : SIZE_MAX; },
          [&](size_t k, Article* a) { listed[k].add(a); });
      for (size_t k = 0; k < mine.size(); ++k) {
        if (runner == 0) progress::Status(mine[k]->name, "ソート中...");
        SortAndChainListed(mine[k], listed[k]);
      }
    }
  });
  progress::ClearStatus();
  progress::Flush();
}
