// Number order and thread order of one board.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "log/chain_threads.h"
#include "log/sort_articles.h"
#include "log/sort_boards.h"
#include "platform/cpus.h"
#include "model/records.h"
#include "log_scanner_fixture.h"
#include "support/record_builder.h"

namespace {

// Numbers below n, the same sequence for a seed on every machine.
class Random {
 public:
  explicit Random(uint32_t seed) : s_(seed) {}
  int operator()(int n) {
    s_ = s_ * 1103515245u + 12345u;
    return static_cast<int>((s_ >> 8) % static_cast<uint32_t>(n));
  }

 private:
  uint32_t s_;
};

// A board built by hand: (number, parent) pairs in the order of the logs.
struct HandBoard {
  Board b;
  testsupport::RecordBuilder records;
  explicit HandBoard(std::vector<std::pair<int, int>> arts) {
    SetAnalysisProgress(false);
    int k = 0;
    for (auto [n, p] : arts) records.article(&b, n, p)->lineNo = ++k;  // order of appearance
  }
  void sortAndChain() {
    SortArticles(&b.firstArticle, &b.lastArticle);
    ChainThreads(b.firstArticle);
  }
  std::vector<int> order() const {  // number order, as numbers
    std::vector<int> v;
    for (Article* a = b.firstArticle; a; a = a->next) v.push_back(a->number);
    return v;
  }
  // The numbers from the last article back, turned round: the same as order() when the links
  // both ways and the list's ends are right.
  std::vector<int> backward() const {
    std::vector<int> v;
    for (Article* a = b.lastArticle; a; a = a->prev) v.insert(v.begin(), a->number);
    return v;
  }
  std::vector<int> appearance() const {
    std::vector<int> v;
    for (Article* a = b.firstArticle; a; a = a->next) v.push_back(a->lineNo);
    return v;
  }
  std::vector<int> thread() const {
    std::vector<int> v;
    for (Article* a = b.firstArticle; a; a = a->threadNext) v.push_back(a->number);
    return v;
  }
  std::vector<int> roots() const {
    std::vector<int> v;
    for (Article* a = b.firstArticle; a; a = a->threadNext)
      if (a->flags & ArticleRoot) v.push_back(a->number);
    return v;
  }
};

TEST(SortArticles, AscendingAndStable) {
  HandBoard d({{2, -1}, {2, -1}, {1, -1}, {5, -1}, {2, -1}, {0, -1}});
  d.sortAndChain();
  EXPECT_EQ(d.order(), (std::vector<int>{0, 1, 2, 2, 2, 5}));
  // Equal numbers keep their order of appearance (the three 2s came 1st, 2nd and 5th).
  EXPECT_EQ(d.appearance(), (std::vector<int>{6, 3, 1, 2, 5, 4}));
  EXPECT_EQ(d.b.firstArticle->prev, nullptr);
  EXPECT_EQ(d.b.lastArticle->number, 5);
  EXPECT_EQ(d.b.lastArticle->next, nullptr);
  for (Article* a = d.b.firstArticle; a->next; a = a->next) EXPECT_EQ(a->next->prev, a);
}

TEST(SortArticles, EmptyAndSingle) {
  HandBoard none({});
  none.sortAndChain();
  EXPECT_EQ(none.b.firstArticle, nullptr);
  HandBoard one({{7, 3}});
  one.sortAndChain();
  EXPECT_EQ(one.thread(), (std::vector<int>{7}));
  EXPECT_EQ(one.roots(), (std::vector<int>{7}));
}

struct ChainCase {
  const char* what;
  std::vector<std::pair<int, int>> arts;
  std::vector<int> thread;
  std::vector<int> roots;
};

TEST(ChainThreads, ThreadOrder) {
  const ChainCase cases[] = {
      {"depth first", {{10, -1}, {11, 10}, {12, 10}, {13, 11}, {14, -1}}, {10, 11, 13, 12, 14}, {10, 14}},
      {"parent later in number order", {{20, 25}, {25, -1}}, {20, 25}, {20, 25}},
      {"parent not in the board", {{3, 99}, {4, 3}}, {3, 4}, {3}},
      {"mails are all roots", {{42, -1}, {0, -1}, {42, -1}}, {0, 42, 42}, {0, 42, 42}},
      {"first of two equal numbers wins", {{5, -1}, {5, -1}, {6, 5}, {7, 5}}, {5, 6, 7, 5}, {5, 5}},
      {"read in any order",
       {{13, 11}, {12, 10}, {14, -1}, {11, 10}, {10, -1}},
       {10, 11, 13, 12, 14},
       {10, 14}},
      {"long chain", {{1, -1}, {2, 1}, {3, 2}, {4, 3}, {5, 1}}, {1, 2, 3, 4, 5}, {1}},
  };
  for (const ChainCase& c : cases) {
    HandBoard d(c.arts);
    d.sortAndChain();
    EXPECT_EQ(d.thread(), c.thread) << c.what;
    EXPECT_EQ(d.roots(), c.roots) << c.what;
    ASSERT_NE(d.b.firstArticle, nullptr);
    EXPECT_EQ(d.b.firstArticle->threadPrev, nullptr);
    int n = 0;
    for (Article* a = d.b.firstArticle; a; a = a->threadNext) {
      ++n;
      if (a->threadNext) {
        EXPECT_EQ(a->threadNext->threadPrev, a) << c.what;
      }
      EXPECT_EQ(a->flags & (ArticleRead | ArticleChainSpare | ArticleMarked), 0) << c.what;
    }
    EXPECT_EQ(n, static_cast<int>(c.arts.size())) << c.what;
  }
}

// The rules written the slow way, as the host's reader laid threads out: for cross-checking the
// fast chainer on many random boards.
std::vector<int> SlowThread(std::vector<std::pair<int, int>> arts) {
  std::stable_sort(arts.begin(), arts.end(), [](auto& x, auto& y) { return x.first < y.first; });
  std::vector<bool> linked(arts.size());
  std::vector<int> out;
  std::function<void(size_t)> child = [&](size_t p) {
    for (size_t c = p + 1; c < arts.size(); ++c)
      if (!linked[c] && arts[c].second != -1 && arts[c].second == arts[p].first) {
        linked[c] = true;
        out.push_back(arts[c].first);
        child(c);
      }
  };
  for (size_t i = 0; i < arts.size(); ++i) {
    if (linked[i]) continue;
    linked[i] = true;
    out.push_back(arts[i].first);
    child(i);
  }
  return out;
}

TEST(ChainThreads, MatchesTheRulesOnRandomBoards) {
  Random rnd(12345);
  for (int round = 0; round < 300; ++round) {
    int n = 1 + rnd(60);
    std::vector<std::pair<int, int>> arts;
    for (int i = 0; i < n; ++i) arts.push_back({rnd(40), rnd(3) == 0 ? -1 : rnd(40)});
    HandBoard d(arts);
    d.sortAndChain();
    ASSERT_EQ(d.thread(), SlowThread(arts)) << "round " << round;
  }
}

TEST(ChainThreads, MatchesTheRulesOnRandomNumberedBoards) {
  Random rnd(777);
  for (int round = 0; round < 300; ++round) {
    int n = 1 + rnd(80);
    std::vector<int> nums;
    for (int i = 0, v = rnd(5); i < n; ++i, v += 1 + rnd(3)) nums.push_back(v);
    for (size_t i = nums.size(); i > 1; --i)
      std::swap(nums[i - 1], nums[static_cast<size_t>(rnd(static_cast<int>(i)))]);
    std::vector<std::pair<int, int>> arts;
    for (int v : nums) arts.push_back({v, rnd(4) == 0 ? -1 : rnd(3 * n + 5)});
    HandBoard d(arts);
    d.sortAndChain();
    ASSERT_EQ(d.thread(), SlowThread(arts)) << "round " << round;
  }
}

// The records in thread order, as the board's sorting and chaining hand them to the listing, are
// those its links give, for boards with numbers shown again or once each.
TEST(SortAndChain, ThreadOrderAsTheLinks) {
  Random rnd(4242);
  for (int round = 0; round < 200; ++round) {
    const int n = rnd(50);
    std::vector<std::pair<int, int>> arts;
    for (int i = 0; i < n; ++i)
      arts.push_back({round % 2 ? i * 2 + rnd(2) : rnd(30), rnd(3) == 0 ? -1 : rnd(2 * n + 2)});
    HandBoard d(arts);
    Article stray;
    std::vector<Article*> order{&stray};  // emptied first
    SortAndChainBoard(&d.b, &order);
    std::vector<int> numbers;
    for (const Article* a : order) numbers.push_back(a->number);
    ASSERT_EQ(d.thread(), SlowThread(arts)) << "round " << round;
    ASSERT_EQ(numbers, d.thread()) << "round " << round;
  }
}

TEST(ChainThreads, DeepThreadNeedsNoDeepStack) {
  std::vector<std::pair<int, int>> arts;
  for (int i = 0; i < 200000; ++i) arts.push_back({i, i - 1});
  HandBoard d(arts);
  d.sortAndChain();
  EXPECT_EQ(d.roots(), (std::vector<int>{0}));
  EXPECT_EQ(d.b.lastArticle->threadPrev->number, 199998);
}

// Sorting and chaining print nothing themselves, progress on or off: the board being sorted is
// the caller's status line (a number printed for every article held up the start).
TEST(SortAndChain, PrintNothing) {
  HandBoard d({{3, -1}, {1, -1}, {2, 1}});
  SetAnalysisProgress(true);
  std::string out = logtest::CaptureStdout([&] {
    SortArticles(&d.b.firstArticle, &d.b.lastArticle);
    ChainThreads(d.b.firstArticle);
  });
  EXPECT_EQ(out, "");
  SetAnalysisProgress(false);
}

// The boards of a start sorted and chained on threads: each as if sorted and chained alone, by
// the listing's one-board call as by the list sort; the status line names a board being done and
// is taken off at the end.
TEST(SortAndChain, EveryBoardOnThreads) {
  cpus::Assume(4);
  std::vector<std::unique_ptr<HandBoard>> boards, alone, single;
  BoardList list;
  for (int k = 0; k < 9; ++k) {
    std::vector<std::pair<int, int>> arts;
    for (int i = 0; i < 50 + 40 * k; ++i) arts.push_back({(i * 37 + k) % 101, i % 3 ? (i * 11) % 101 : -1});
    boards.push_back(std::make_unique<HandBoard>(arts));
    alone.push_back(std::make_unique<HandBoard>(arts));
    single.push_back(std::make_unique<HandBoard>(arts));
    Board* b = &boards.back()->b;
    b->name = "#" + std::to_string(k) + " board";
    b->prev = list.lastBoard;
    if (list.lastBoard) list.lastBoard->next = b;
    else list.firstBoard = b;
    list.lastBoard = b;
  }
  SetAnalysisProgress(true);
  progress::SetStatusInterval(0);
  std::string out = logtest::CaptureStdout([&] { SortAndChainBoards(&list); });
  progress::SetStatusInterval(-1);
  SetAnalysisProgress(false);
  cpus::Assume(0);
  for (size_t k = 0; k < boards.size(); ++k) {
    alone[k]->sortAndChain();
    SortAndChainBoard(&single[k]->b);
    for (const HandBoard* d : {boards[k].get(), single[k].get()}) {
      EXPECT_EQ(d->appearance(), alone[k]->appearance()) << k;
      EXPECT_EQ(d->backward(), alone[k]->order()) << k;
      EXPECT_EQ(d->thread(), alone[k]->thread()) << k;
      EXPECT_EQ(d->roots(), alone[k]->roots()) << k;
    }
  }
  EXPECT_NE(out.find(text::ToLocale(" board : ソート中...\x1b[K")), std::string::npos) << out;
  EXPECT_EQ(out.substr(out.size() - 4), "\r\x1b[K");
  for (auto& b : boards) b->b.next = nullptr;  // each HandBoard frees its own articles
}

}  // namespace
