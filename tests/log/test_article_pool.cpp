// Article records from the pool: each keeps its own copies of its texts, however long, for as long
// as it lives, and releasing records in any order gives everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "log/article_pool.h"

namespace {

// A record from the pool with these texts.
Article* Made(int number, const std::string& writer, const std::string& title) {
  Article t;
  t.number = number;
  t.offset = number * 10;
  return article_pool::Make(t, writer, title);
}

}  // namespace

TEST(ArticlePool, RecordsKeepCopiesOfTheirTexts) {
  std::string writer = "TARO", title = "題名：オフ会のお知らせ";
  Article* a = Made(7, writer, title);
  ASSERT_NE(a, nullptr);
  writer.assign(100, 'x');  // the parser's buffers are used again for the next header
  title.clear();
  EXPECT_EQ(a->writer(), "TARO");
  EXPECT_EQ(a->title(), "題名：オフ会のお知らせ");
  EXPECT_EQ(a->writer().data()[a->writer().size()], '\0');
  EXPECT_EQ(a->title().data()[a->title().size()], '\0');
  EXPECT_EQ(a->number, 7);
  EXPECT_EQ(a->offset, 70);
  article_pool::Release(a);
  // The title stands after the writer's NUL, whichever of them is empty.
  for (auto [w, t] : {std::pair{"", "t"}, std::pair{"w", ""}, std::pair{"", ""}}) {
    Article* e = Made(8, w, t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->writer(), w);
    EXPECT_EQ(e->title(), t);
    article_pool::Release(e);
  }
}

TEST(ArticlePool, TextsLargerThanABlock) {
  const std::string title(3 * 1024 * 1024 + 17, 'T'), writer(70000, 'w');
  Article* small = Made(1, "a", "b");
  Article* big = Made(2, writer, title);
  Article* after = Made(3, "c", "d");
  ASSERT_TRUE(small && big && after);
  EXPECT_EQ(big->title(), title);
  EXPECT_EQ(big->writer(), writer);
  article_pool::Release(big);
  EXPECT_EQ(small->title(), "b");
  EXPECT_EQ(after->writer(), "c");
  article_pool::Release(small);
  article_pool::Release(after);
}

TEST(ArticlePool, ReleasedInAnyOrderAcrossManyBlocks) {
  std::mt19937 rng(3);
  std::vector<Article*> live;
  std::vector<std::string> titles;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 30000; ++i) {
      std::string t = "title " + std::to_string(i) + std::string(rng() % 90, 'x');
      live.push_back(Made(i, "w" + std::to_string(i), t));
      ASSERT_NE(live.back(), nullptr);
      titles.push_back(t);
    }
    // Every other record goes, in a shuffled order; the rest must be intact.
    std::vector<size_t> order(live.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<Article*> kept;
    std::vector<std::string> keptTitles;
    for (size_t k = 0; k < order.size(); ++k) {
      size_t j = order[k];
      if (k % 2) {
        article_pool::Release(live[j]);
      } else {
        kept.push_back(live[j]);
        keptTitles.push_back(titles[j]);
      }
    }
    for (size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k]->title(), keptTitles[k]);
    live = kept;
    titles = keptTitles;
  }
  for (Article* a : live) article_pool::Release(a);
}

TEST(ArticlePool, ARecordNotFromThePoolIsDeleted) {
  Article* a = new Article;
  std::string texts;
  SetTexts(a, "", "made elsewhere", &texts);
  article_pool::Release(a);  // the sanitizer build sees a leak or a bad free here
  article_pool::Release(nullptr);
}

// A record replaced by one of the same size takes the room of the one released: a board whose
// numbers are shown again and again does not grow. On another thread's arena the room is taken
// once the releasing thread shares it. A record of another size gets room of its own.
TEST(ArticlePool, RoomOfReleasedRecordsIsMadeAgain) {
  article_pool::Trim();  // nothing kept from the tests before
  std::vector<Article*> first;
  for (int i = 0; i < 1000; ++i) first.push_back(Made(i, "w", "same size " + std::string(i % 3, 'x')));
  std::vector<Article*> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  for (Article* a : first) article_pool::Release(a);
  std::vector<Article*> again;
  for (int i = 0; i < 1000; ++i) {
    again.push_back(Made(i, "v", "same size " + std::string(i % 3, 'y')));
    ASSERT_TRUE(std::binary_search(sorted.begin(), sorted.end(), again.back())) << i;
    ASSERT_EQ(again.back()->title(), "same size " + std::string(i % 3, 'y'));
  }
  Article* other = Made(1, "w", std::string(300, 'z'));
  EXPECT_FALSE(std::binary_search(sorted.begin(), sorted.end(), other));
  article_pool::Release(other);
  for (Article* a : again) article_pool::Release(a);
  article_pool::Share();
  std::thread([&] {
    article_pool::Arena arena;
    article_pool::UseArena use(&arena);
    Article* a = Made(5, "w", "same size ");
    EXPECT_TRUE(std::binary_search(sorted.begin(), sorted.end(), a));
    article_pool::Release(a);
  }).join();
  article_pool::Trim();
}

// Room given by several arenas at once (each having emptied its list and begun it again) and by
// the process's comes back whole: every slot once, none lost, none twice.
TEST(ArticlePool, SharedRoomComesBackWholeFromManyArenas) {
  article_pool::Trim();
  const std::string title = "shared room";
  std::set<Article*> freed;
  std::mutex lock;
  std::condition_variable allMade;
  int making = 4;
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      article_pool::Arena arena;
      article_pool::UseArena use(&arena);
      std::vector<Article*> made;
      for (int i = 0; i < 200 + 50 * k; ++i) made.push_back(Made(i, "w", title));
      const size_t half = made.size() / 2;
      for (size_t i = 0; i < half; ++i) article_pool::Release(made[i]);
      for (size_t i = 0; i < half; ++i) made[i] = Made(1, "w", title);
      // No arena gives its room before all have made theirs: then each list joins others.
      std::unique_lock<std::mutex> l(lock);
      if (--making == 0) allMade.notify_all();
      allMade.wait(l, [&] { return making == 0; });
      for (Article* a : made) {
        freed.insert(a);
        article_pool::Release(a);
      }
    });
  for (std::thread& t : threads) t.join();
  std::vector<Article*> mine;
  for (int i = 0; i < 30; ++i) mine.push_back(Made(i, "w", title));
  for (Article* a : mine) {
    EXPECT_TRUE(freed.count(a));
    article_pool::Release(a);
  }
  article_pool::Share();
  std::thread([&] {
    article_pool::Arena arena;
    article_pool::UseArena use(&arena);
    std::set<Article*> again;
    for (size_t i = 0; i < freed.size(); ++i) {
      Article* a = Made(2, "v", title);
      ASSERT_TRUE(freed.count(a)) << i;
      ASSERT_TRUE(again.insert(a).second) << "a slot handed out twice";
    }
    Article* fresh = Made(3, "v", title);
    EXPECT_FALSE(freed.count(fresh));
    for (Article* a : again) article_pool::Release(a);
    article_pool::Release(fresh);
  }).join();
  article_pool::Trim();
}
