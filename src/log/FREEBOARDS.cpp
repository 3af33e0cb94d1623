#include "log/ONEFILE.h"
#include "main/REVUVA.h"

void FreeBoards(ReaderContext* rc) {
  for (BCB* b = rc->firstBoard; b;) {
    for (ACB* a = b->firstArticle; a;) {
      ACB* next = a->next;
      delete a;
      a = next;
    }
    BCB* next = b->next;
    delete b;
    b = next;
  }
  rc->firstBoard = rc->lastBoard = rc->currentBoard = nullptr;
  rc->currentArticle = nullptr;
}
