// Board list operations of the analysis: taking a replaced article out, freeing the boards.
#include "log/log_scanner.h"
#include "log/article_pool.h"
#include "model/board_index.h"
#include "model/record_lists.h"
#include "model/records.h"

namespace {

// What becomes of the boards' article records when the boards are deleted.
enum class Records { Released, LeftToTheProcess };

void DeleteBoards(BoardList* boards, Records records) {
  for (Board* b = boards->firstBoard; b;) {
    for (Article* a = records == Records::Released ? b->firstArticle : nullptr; a;) {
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

void FreeBoards(BoardList* boards) { DeleteBoards(boards, Records::Released); }
void DropBoards(BoardList* boards) { DeleteBoards(boards, Records::LeftToTheProcess); }
