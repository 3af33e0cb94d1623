// The boards of a board list by name, so that finding a board costs the same with a hundred
// boards as with a million. The list stays the order of the boards; the index only points into it.
#pragma once
#include <string_view>
#include <unordered_map>

#include "model/records.h"

class BoardIndex {
 public:
  // The board of that name in the list [first, last], or NULL. A list that is not the one indexed
  // (emptied, made again, grown by other hands) is indexed afresh first.
  Board* find(std::string_view name, Board* first, Board* last) {
    if (first != first_ || last != last_) rebuild(first, last);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
  }
  // `b` was appended to the list: it is now its last board.
  void added(Board* b) {
    if (!first_) first_ = b;
    last_ = b;
    byName_.emplace(b->name, b);  // the name lives in the board, which never moves
  }
  void clear() {
    byName_.clear();
    first_ = last_ = nullptr;
  }

 private:
  void rebuild(Board* first, Board* last) {
    clear();
    for (Board* b = first; b; b = b->next) byName_.emplace(b->name, b);  // the first of a name wins
    first_ = first;
    last_ = last;
  }
  std::unordered_map<std::string_view, Board*> byName_;
  const Board* first_ = nullptr;
  const Board* last_ = nullptr;
};
