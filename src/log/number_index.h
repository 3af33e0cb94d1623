// The articles of a board by number, so that a showing of a number the board already holds is
// found without walking the board.
#pragma once
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/records.h"

// Article numbers of a board have at most four digits: a table finds them at once. It grows to
// the highest number seen.
class NumberIndex {
 public:
  Article* find(int32_t n) const {
    if (n >= 0 && n < kDirect) return static_cast<size_t>(n) < direct_.size() ? direct_[static_cast<size_t>(n)] : nullptr;
    auto it = other_.find(n);
    return it == other_.end() ? nullptr : it->second;
  }
  void add(Article* a) {  // the first article of a number stays the one found
    if (a->number >= 0 && a->number < kDirect) {
      size_t n = static_cast<size_t>(a->number);
      if (n >= direct_.size()) direct_.resize(std::min<size_t>(kDirect, std::max<size_t>(n + 1, 2 * direct_.size())));
      Article*& slot = direct_[n];
      if (!slot) slot = a;
    } else {
      other_.emplace(a->number, a);
    }
  }
  void erase(int32_t n) {
    if (n >= 0 && n < kDirect) {
      if (static_cast<size_t>(n) < direct_.size()) direct_[static_cast<size_t>(n)] = nullptr;
    } else {
      other_.erase(n);
    }
  }

 private:
  static constexpr int32_t kDirect = 10000;
  std::vector<Article*> direct_;
  std::unordered_map<int32_t, Article*> other_;
};

// The numbered boards' indexes, kept as long as the boards only change through their keeper
// (the analysis of one log after another, the joining of logs analysed at once): a board's chain
// is walked once, when it is first asked about, not once for every log.
class BoardNumbers {
 public:
  NumberIndex& of(Board* b) {
    if (b == last_) return *lastIndex_;
    auto it = index_.find(b);
    if (it == index_.end()) {
      it = index_.emplace(b, NumberIndex()).first;
      for (Article* a = b->firstArticle; a; a = a->next) it->second.add(a);
    }
    last_ = b;
    lastIndex_ = &it->second;  // map nodes stay put
    return *lastIndex_;
  }
  // The index of a board asked about before, or NULL (nothing to keep up to date).
  NumberIndex* made(const Board* b) {
    auto it = index_.find(b);
    return it == index_.end() ? nullptr : &it->second;
  }

 private:
  std::unordered_map<const Board*, NumberIndex> index_;
  const Board* last_ = nullptr;
  NumberIndex* lastIndex_ = nullptr;
};
