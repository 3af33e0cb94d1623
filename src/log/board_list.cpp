#include "log/log_scanner.h"
#include "log/article_pool.h"
#include "log/board_index.h"
#include "app/context.h"

namespace {

void DeleteBoards(ReaderContext* rc, bool articles) {
  for (Board* b = rc->firstBoard; b;) {
    for (Article* a = articles ? b->firstArticle : nullptr; a;) {
      Article* next = a->next;
      article_pool::Release(a);
      a = next;
    }
    Board* next = b->next;
    delete b;
    b = next;
  }
  rc->firstBoard = rc->lastBoard = rc->currentBoard = nullptr;
  if (rc->boardIndex) rc->boardIndex->clear();
  rc->currentArticle = nullptr;
}

}  // namespace

void FreeBoards(ReaderContext* rc) { DeleteBoards(rc, true); }
void DropBoards(ReaderContext* rc) { DeleteBoards(rc, false); }
