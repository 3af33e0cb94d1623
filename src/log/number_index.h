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
  // Small and not cleared as a whole when made: a log analysed apart makes one for each of its
  // boards, and clearing the short list and the page table (some 600 bytes) was most of that.
  NumberIndex() {}
  Article* find(int32_t n) const {
    if (!pages_) {
      for (size_t i = 0; i < few_; ++i)
        if (first_[i].number == n) return first_[i].article;
      return nullptr;
    }
    if (n >= 0 && n < kDirect) {
      // Most numbers asked about are new: the bit answers them without reading a page, which
      // after a few thousand articles has mostly left the cache.
      const size_t at = static_cast<size_t>(n);
      if (!pages_->has(at)) return nullptr;
      return (*pages_->pages[at / kPage])[at % kPage];
    }
    auto it = other_.find(n);
    return it == other_.end() ? nullptr : it->second;
  }
  void add(Article* a) { add(a->number, a); }
  // The same for an article whose number is known (its record is not read).
  void add(int32_t number, Article* a) {  // the first article of a number stays the one found
    if (!pages_) {
      for (size_t i = 0; i < few_; ++i)
        if (first_[i].number == number) return;
      if (few_ < kFew) {
        first_[few_++] = {number, a};
        return;
      }
      // The list is full: its numbers go to the table, in the order they came.
      pages_ = std::make_unique<PageTable>();
      for (size_t i = 0; i < few_; ++i) addPaged(first_[i].number, first_[i].article);
      few_ = 0;
    }
    addPaged(number, a);
  }
  void erase(int32_t n) {
    if (!pages_) {
      for (size_t i = 0; i < few_; ++i)
        if (first_[i].number == n) {
          first_[i] = first_[--few_];
          return;
        }
      return;
    }
    if (n >= 0 && n < kDirect) {
      pages_->drop(static_cast<size_t>(n));
    } else {
      other_.erase(n);
    }
  }

 private:
  void addPaged(int32_t number, Article* a) {
    if (number >= 0 && number < kDirect) {
      const size_t n = static_cast<size_t>(number);
      if (pages_->has(n)) return;
      std::unique_ptr<Page>& p = pages_->pages[n / kPage];
      if (!p) p = std::make_unique<Page>();
      (*p)[n % kPage] = a;
      pages_->hold(n);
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
  size_t few_ = 0;  // in the short list; the page table holds them all once made
  // The pages, and a bit for each number telling whether its slot holds an article.
  struct PageTable {
    std::array<std::unique_ptr<Page>, kDirect / kPage> pages;
    std::array<uint64_t, kDirect / 64> held{};
    bool has(size_t n) const { return held[n / 64] >> (n % 64) & 1; }
    void hold(size_t n) { held[n / 64] |= uint64_t{1} << (n % 64); }
    void drop(size_t n) { held[n / 64] &= ~(uint64_t{1} << (n % 64)); }
  };
  std::unique_ptr<PageTable> pages_;  // made once the short list is full
  std::unordered_map<int32_t, Article*> other_;
};

// The numbered boards' indexes, kept as long as the boards only change through their keeper
// (the analysis of one log after another, the joining of logs analysed at once): a board's chain
// is walked once, when it is first asked about, not once for every log.
class BoardNumbers {
 public:
  // Asked twice for every article read: the usual answer is inline.
  NumberIndex& of(Board* b) {
    Recent& r = recent_[SlotOf(b)];
    if (r.board == b) return *r.index;
    return ofMap(b, r);
  }
  // The index of a board asked about before, or NULL (nothing to keep up to date).
  NumberIndex* made(const Board* b) {
    Recent& r = recent_[SlotOf(b)];
    if (r.board == b) return r.index;
    auto it = index_.find(b);
    if (it == index_.end()) return nullptr;
    r = {b, &it->second};
    return &it->second;
  }

 private:
  // The boards asked about last, by their address: most questions end here and not in the map,
  // as joining a year of logs asks about every board of every log.
  struct Recent {
    const Board* board = nullptr;
    NumberIndex* index = nullptr;
  };
  // A board not among those asked about last: found in the map, its index made when first asked.
  __attribute__((noinline)) NumberIndex& ofMap(Board* b, Recent& r) {
    auto it = index_.find(b);
    if (it == index_.end()) {
      it = index_.try_emplace(b).first;  // made in place: an index is some 330 bytes
      for (Article* a = b->firstArticle; a; a = a->next) it->second.add(a);
    }
    r = {b, &it->second};  // map nodes stay put
    return it->second;
  }
  static constexpr int kRecentBits = 7;
  static size_t SlotOf(const Board* b) {  // Fibonacci hashing of the address
    const uint64_t spread = (reinterpret_cast<uintptr_t>(b) >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(spread >> (64 - kRecentBits));
  }
  std::unordered_map<const Board*, NumberIndex> index_;
  std::array<Recent, size_t{1} << kRecentBits> recent_{};
};
