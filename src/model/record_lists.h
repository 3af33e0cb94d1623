// The list operations on the records: a board's articles (next/prev from firstArticle to
// lastArticle) and a list's boards. They link and unlink only; making and freeing records is
// their owner's (log/article_pool for the analysis, the tests' builder for theirs).
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// Visits every article of the boards that `take` hands out (an index into `boards`, or
// SIZE_MAX when there are no more), calling visit(index, article) in each board's list order.
// A walk of one long list waits on a cache miss a record, as the records of a board lie among
// those of every other; `together` lists (1 to 8) walked in turns keep that many misses under way
// at once. Threads that share the boards each take `together` of them at the start (see
// log/board_walks.h). `visit` must not change the article's `next`; one that returns a bool ends the
// walk by returning false.
template <class Take, class Visit>
void WalkBoardsInTurns(Board* const* boards, int together, Take&& take, Visit&& visit) {
  constexpr int kMostLanes = 8;
  struct Lane {
    size_t board;
    Article* at;
  };
  Lane lanes[kMostLanes];
  const int width = together < 1 ? 1 : together > kMostLanes ? kMostLanes : together;
  auto start = [&](Lane* lane) {
    for (size_t i; (i = take()) != SIZE_MAX;)
      if (Article* first = boards[i]->firstArticle) {
        *lane = {i, first};
        return true;
      }
    return false;
  };
  int live = 0;
  while (live < width && start(&lanes[live])) ++live;
  while (live > 0) {
    for (int k = 0; k < live;) {
      Lane& lane = lanes[k];
      Article* a = lane.at;
      lane.at = a->next;
      if constexpr (std::is_same_v<decltype(visit(lane.board, a)), bool>) {
        if (!visit(lane.board, a)) return;
      } else {
        visit(lane.board, a);
      }
      if (!lane.at && !start(&lane)) {
        lane = lanes[--live];  // the last lane takes this one's place; it is visited next
        continue;
      }
      ++k;
    }
  }
}
