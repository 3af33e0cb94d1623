// The list operations on the records: a board's articles (next/prev from firstArticle to
// lastArticle) and a list's boards. They link and unlink only; making and freeing records is
// their owner's (log/article_pool for the analysis, the tests' builder for theirs).
#pragma once
#include "model/records.h"

// Puts `a` at the end of the list head..tail.
inline void LinkArticle(Article** head, Article** tail, Article* a) {
  a->next = nullptr;
  a->prev = *tail;
  if (*tail) (*tail)->next = a;
  else *head = a;
  *tail = a;
}
inline void LinkArticle(Board* b, Article* a) { LinkArticle(&b->firstArticle, &b->lastArticle, a); }

// Takes `a` out of the list head..tail; a's own links are left as they were.
inline void UnlinkArticle(Article** head, Article** tail, Article* a) {
  if (!*head || !a) return;
  if (a == *head) {
    if (a == *tail) {
      *head = *tail = nullptr;
    } else {
      *head = a->next;
      (*head)->prev = nullptr;
    }
  } else if (a == *tail) {
    *tail = a->prev;
    (*tail)->next = nullptr;
  } else {
    a->prev->next = a->next;
    a->next->prev = a->prev;
  }
}

// Moves the whole list first..last (linked already, possibly empty) to the end of head..tail.
// The list it came from is left for its owner to clear.
inline void SpliceArticles(Article** head, Article** tail, Article* first, Article* last) {
  if (!first) return;
  first->prev = *tail;
  if (*tail) (*tail)->next = first;
  else *head = first;
  *tail = last;
}

// Puts `b` at the end of the board list.
inline void LinkBoard(BoardList* list, Board* b) {
  b->next = nullptr;
  b->prev = list->lastBoard;
  if (list->lastBoard) list->lastBoard->next = b;
  else list->firstBoard = b;
  list->lastBoard = b;
}
