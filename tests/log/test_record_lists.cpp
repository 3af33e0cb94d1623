// The record list operations (model/record_lists.h): links in both directions and the list's
// ends stay right whichever record is taken out or added.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "log/board_walks.h"
#include "model/record_lists.h"
#include "model/records.h"

namespace {

// The numbers from head to tail, checked against the walk from tail to head.
std::vector<int> Numbers(const Board& b) {
  std::vector<int> fwd, back;
  for (const Article* a = b.firstArticle; a; a = a->next) fwd.push_back(a->number);
  for (const Article* a = b.lastArticle; a; a = a->prev) back.insert(back.begin(), a->number);
  EXPECT_EQ(fwd, back);
  return fwd;
}

struct Five {
  Article a[5];
  Board b;
  explicit Five(int n) {
    for (int i = 0; i < n; ++i) {
      a[i].number = i + 1;
      LinkArticle(&b, &a[i]);
    }
  }
};

}  // namespace

TEST(RecordLists, UnlinkFromEveryPlace) {
  struct Case {
    int count, take;  // take: index of the article taken out
    std::vector<int> left;
  } cases[] = {
      {1, 0, {}}, {3, 0, {2, 3}}, {3, 1, {1, 3}}, {3, 2, {1, 2}}, {2, 1, {1}},
  };
  for (const Case& c : cases) {
    Five f(c.count);
    UnlinkArticle(&f.b.firstArticle, &f.b.lastArticle, &f.a[c.take]);
    EXPECT_EQ(Numbers(f.b), c.left) << c.count << " take " << c.take;
  }
  Five empty(0);
  UnlinkArticle(&empty.b.firstArticle, &empty.b.lastArticle, &empty.a[0]);  // nothing to take
  EXPECT_EQ(empty.b.firstArticle, nullptr);
}

TEST(RecordLists, SpliceKeepsBothEnds) {
  struct Case {
    int into, from;
    std::vector<int> all;
  } cases[] = {{0, 0, {}}, {0, 2, {1, 2}}, {2, 0, {1, 2}}, {2, 3, {1, 2, 1, 2, 3}}};
  for (const Case& c : cases) {
    Five to(c.into), from(c.from);
    SpliceArticles(&to.b.firstArticle, &to.b.lastArticle, from.b.firstArticle, from.b.lastArticle);
    EXPECT_EQ(Numbers(to.b), c.all) << c.into << " + " << c.from;
  }
}

TEST(RecordLists, BoardsInOrder) {
  BoardList list;
  Board b[3];
  for (Board& x : b) LinkBoard(&list, &x);
  EXPECT_EQ(list.firstBoard, &b[0]);
  EXPECT_EQ(list.lastBoard, &b[2]);
  EXPECT_EQ(b[1].prev, &b[0]);
  EXPECT_EQ(b[1].next, &b[2]);
  EXPECT_EQ(b[0].prev, nullptr);
  EXPECT_EQ(b[2].next, nullptr);
}

// Walked in turns, every board's articles are visited once each, in list order, however many
// lists go together and wherever empty boards lie; threads sharing the boards see them all.
TEST(RecordLists, BoardsWalkedInTurnsVisitEveryArticleInOrder) {
  const std::vector<int> sizes = {3, 0, 1, 12, 0, 5, 7, 0, 2, 9, 1, 4};
  std::vector<std::vector<Article>> articles(sizes.size());
  std::vector<Board> boards(sizes.size());
  std::vector<Board*> pointers;
  for (size_t i = 0; i < sizes.size(); ++i) {
    articles[i].resize(static_cast<size_t>(sizes[i]));
    for (int n = 0; n < sizes[i]; ++n) {
      articles[i][static_cast<size_t>(n)].number = n + 1;
      LinkArticle(&boards[i], &articles[i][static_cast<size_t>(n)]);
    }
    pointers.push_back(&boards[i]);
  }
  for (int together : {0, 1, 2, 3, 8, 20}) {
    for (unsigned threads : {1u, 3u}) {
      std::vector<std::vector<int>> seen(sizes.size());
      std::mutex m;
      std::atomic<size_t> next{0};
      auto take = [&] {
        size_t i = next++;
        return i < pointers.size() ? i : SIZE_MAX;
      };
      auto walk = [&] {
        WalkBoardsInTurns(pointers.data(), together, take, [&](size_t i, Article* a) {
          std::lock_guard<std::mutex> hold(m);
          seen[i].push_back(a->number);
        });
      };
      std::vector<std::thread> helpers;
      for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(walk);
      walk();
      for (std::thread& t : helpers) t.join();
      for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(seen[i], Numbers(boards[i])) << "board " << i << ", " << together << " together, "
                                               << threads << " threads";
    }
  }
}

// A visit that returns false ends the walk there: no article after it is visited.
TEST(RecordLists, BoardsWalkedInTurnsStopWhenTold) {
  std::vector<Article> articles(30);
  std::vector<Board> boards(3);
  for (size_t i = 0; i < articles.size(); ++i) LinkArticle(&boards[i % 3], &articles[i]);
  std::vector<Board*> pointers = {&boards[0], &boards[1], &boards[2]};
  for (int stopAt : {1, 7, 30, 31}) {
    size_t next = 0;
    int visits = 0;
    WalkBoardsInTurns(
        pointers.data(), 2, [&] { return next < pointers.size() ? next++ : SIZE_MAX; },
        [&](size_t, Article*) { return ++visits < stopAt; });
    EXPECT_EQ(visits, std::min(stopAt, 30)) << "stop at " << stopAt;
  }
}

TEST(RecordLists, BoardsTogetherGivesEveryWalkerSome) {
  struct Case {
    size_t boards;
    unsigned threads;
    int together;
  } cases[] = {{0, 4, 1}, {1, 9, 1}, {10, 9, 2}, {64, 9, 8}, {64, 8, 8}, {100, 2, 8}, {5, 0, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(BoardsTogether(c.boards, c.threads), c.together) << c.boards << " over " << c.threads;
}
