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
// whole table. The first few numbers are kept in a short list instead: a log analysed on a
// thread of its own has an index for each of its boards, most of which see a handful of numbers,
// and a page for each of those would cost more than the log's analysis.
class NumberIndex {
 public:
  Article* find(int32_t n) const {
    if (!paged_) {
      for (size_t i = 0; i < few_; ++i)
        if (first_[i].number == n) return first_[i].article;
      return nullptr;
    }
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
    if (!paged_) {
      for (size_t i = 0; i < few_; ++i)
        if (first_[i].number == number) return;
      if (few_ < kFew) {
        first_[few_++] = {number, a};
        return;
      }
      paged_ = true;  // the list is full: its numbers go to the table, in the order they came
      for (size_t i = 0; i < few_; ++i) addPaged(first_[i].number, first_[i].article);
      few_ = 0;
    }
    addPaged(number, a);
  }
  void erase(int32_t n) {
    if (!paged_) {
      for (size_t i = 0; i < few_; ++i)
        if (first_[i].number == n) {
          first_[i] = first_[--few_];
          return;
        }
      return;
    }
    if (n >= 0 && n < kDirect) {
      if (Page* p = pages_[static_cast<size_t>(n) / kPage].get())
        (*p)[static_cast<size_t>(n) % kPage] = nullptr;
    } else {
      other_.erase(n);
    }
  }

 private:
  void addPaged(int32_t number, Article* a) {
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

  static constexpr int32_t kDirect = 10240;
  static constexpr size_t kPage = 256;
  static constexpr size_t kFew = 16;
  using Page = std::array<Article*, kPage>;
  struct Entry {
    int32_t number;
    Article* article;
  };
  std::array<Entry, kFew> first_;
  size_t few_ = 0;
  bool paged_ = false;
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
      it = index_.try_emplace(b).first;  // made in place: an index is some 650 bytes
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
