#include "log/ONEFILE.h"
#include "log/ACBPOOL.h"
#include "main/REVUVA.h"

void FreeBoards(ReaderContext* rc) {
  for (BCB* b = rc->firstBoard; b;) {
    for (ACB* a = b->firstArticle; a;) {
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
