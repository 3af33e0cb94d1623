#include "log/sort_boards.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "log/chain_threads.h"
#include "log/progress.h"
#include "log/sort_articles.h"
#include "model/records.h"
#include "platform/cpus.h"

void SortAndChainBoard(Board* b) {
  // The walk of a long list is a cache miss a record: the one walk that checks the order also
  // collects the records for the chaining.
  std::vector<Article*> arts;
  arts.reserve(static_cast<size_t>(std::max(b->articleCount, 0)));
  bool sorted = true;
  for (Article* a = b->firstArticle; a; a = a->next) {
    if (!arts.empty() && a->number < arts.back()->number) sorted = false;
    arts.push_back(a);
  }
  if (!sorted) {
    SortArticles(&b->firstArticle, &b->lastArticle);
    arts.clear();
    for (Article* a = b->firstArticle; a; a = a->next) arts.push_back(a);
  }
  ChainThreads(arts);
}

void SortAndChainBoards(BoardList* list) {
  std::vector<Board*> boards;
  for (Board* b = list->firstBoard; b; b = b->next) boards.push_back(b);
  // Boards are independent: a few threads take the next one in turn. Only this thread draws the
  // status line, with the board it takes; it takes the first itself, so that the line shows
  // however quickly the helpers take the rest.
  std::atomic<size_t> next{1};
  cpus::RunShared(cpus::Helpers(boards.size(), 8), [&](unsigned runner) {
    for (size_t i = runner == 0 ? 0 : next++; i < boards.size(); i = next++) {
      Board* b = boards[i];
      if (runner == 0) progress::Status(b->name, "ソート中...");
      SortAndChainBoard(b);
    }
  });
  progress::ClearStatus();
  progress::Flush();
}
