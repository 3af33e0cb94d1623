/*
 * Walks the board list and frees it, reading each next pointer before its node goes, then clears
 * the context's board and article pointers so that none is left dangling.
 */
#include "log/ONEFILE.h"
#include "log/ACBPOOL.h"
#include "main/REVUVA.h"

namespace {

void DeleteBoards(ReaderContext* rc, bool articles) {
  for (BCB* b = rc->firstBoard; b;) {
    for (ACB* a = articles ? b->firstArticle : nullptr; a;) {
      ACB* next = a->next;
      acbpool::Release(a);
      a = next;
    }
    BCB* next = b->next;
    delete b;
    b = next;
  }
  rc->firstBoard = rc->lastBoard = rc->currentBoard = nullptr;
  rc->currentArticle = nullptr;
}

}  // namespace

void FreeBoards(ReaderContext* rc) { DeleteBoards(rc, true); }
void DropBoards(ReaderContext* rc) { DeleteBoards(rc, false); }
