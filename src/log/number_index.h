// The articles of a board by number, so that a showing of a number the board already holds is
// found without walking the board.
#pragma once
#include <array>
#include <memory>
#include <cstdint>
#include <unordered_map>

#include "model/records.h"

// Article numbers of a board have at most four digits: a table finds them at once. The table is
// made in pages of 256 numbers as numbers reach them, so that a board whose few numbers lie high
// (a log shows the last articles of a board, numbered in the thousands) costs a page, not the
// whole table; a log analysed on a thread of its own has an index for each of its boards.
class NumberIndex {
 public:
  Article* find(int32_t n) const {
    if (n >= 0 && n < kDirect) {
      const Page* p = pages_[static_cast<size_t>(n) / kPage].get();
      return p ? (*p)[static_cast<size_t>(n) % kPage] : nullptr;
    }
    auto it = other_.find(n);
    return it == other_.end() ? nullptr : it->second;
  }
  void add(Article* a) { add(a->number, a); }
  // The same for an article whose number is known (its record is not read).
  void add(int32_t number, Article* a) {  // the first article of a number stays the one found
    if (number >= 0 && number < kDirect) {
      size_t n = static_cast<size_t>(number);
      std::unique_ptr<Page>& p = pages_[n / kPage];
      if (!p) p = std::make_unique<Page>();
      Article*& slot = (*p)[n % kPage];
      if (!slot) slot = a;
    } else {
      other_.emplace(number, a);
    }
  }
  void erase(int32_t n) {
    if (n >= 0 && n < kDirect) {
      if (Page* p = pages_[static_cast<size_t>(n) / kPage].get())
        (*p)[static_cast<size_t>(n) % kPage] = nullptr;
    } else {
      other_.erase(n);
    }
  }

 private:
  static constexpr int32_t kDirect = 10240;
  static constexpr size_t kPage = 256;
  using Page = std::array<Article*, kPage>;
  std::array<std::unique_ptr<Page>, kDirect / kPage> pages_;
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
