// Board list operations of the analysis: taking a replaced article out, freeing the boards.
#include "log/log_scanner.h"
#include "log/article_pool.h"
#include "model/board_index.h"
#include "model/record_lists.h"
#include "model/records.h"

namespace {

void DeleteBoards(BoardList* boards, bool articles) {
  for (Board* b = boards->firstBoard; b;) {
    for (Article* a = articles ? b->firstArticle : nullptr; a;) {
      Article* next = a->next;
      article_pool::Release(a);
      a = next;
    }
    Board* next = b->next;
    delete b;
    b = next;
  }
  boards->firstBoard = boards->lastBoard = nullptr;
  if (boards->boardIndex) boards->boardIndex->clear();
}

}  // namespace

void RemoveArticle(Article** head, Article** tail, Article* a) {
  if (!*head || !a) return;
  UnlinkArticle(head, tail, a);
  article_pool::Release(a);
}

void FreeBoards(BoardList* boards) { DeleteBoards(boards, true); }
void DropBoards(BoardList* boards) { DeleteBoards(boards, false); }
