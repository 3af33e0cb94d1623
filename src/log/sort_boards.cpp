#include "log/sort_boards.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "log/chain_threads.h"
#include "log/progress.h"
#include "log/sort_articles.h"
#include "model/records.h"
#include "platform/cpus.h"

void SortAndChainBoards(BoardList* list) {
  std::vector<Board*> boards;
  for (Board* b = list->firstBoard; b; b = b->next) boards.push_back(b);
  // Boards are independent: a few threads take the next one in turn. Only this thread draws the
  // status line, with the board it takes.
  std::atomic<size_t> next{0};
  auto work = [&](bool status) {
    for (size_t i; (i = next++) < boards.size();) {
      Board* b = boards[i];
      if (status) progress::Status(b->name, "ソート中...");
      SortArticles(&b->firstArticle, &b->lastArticle);
      if (status) progress::Status(b->name, "チェイン中...");
      ChainThreads(b->firstArticle);
    }
  };
  std::vector<std::thread> workers;
  const unsigned want = cpus::Helpers(boards.size(), 8);
  for (unsigned k = 0; k < want; ++k) {
    try {
      workers.emplace_back(work, false);
    } catch (const std::system_error&) {
      break;
    }
  }
  work(true);
  for (std::thread& t : workers) t.join();
  progress::ClearStatus();
  progress::Flush();
}
