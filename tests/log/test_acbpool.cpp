// Article records from the pool: each keeps its own copies of its texts, however long, for as long
// as it lives, and releasing records in any order gives everything back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "log/ACBPOOL.h"

namespace {

ACB Template(int number, const std::string& writer, const std::string& title) {
  ACB t;
  t.number = number;
  t.writer = writer;
  t.title = title;
  t.offset = number * 10;
  return t;
}

}  // namespace

TEST(AcbPool, RecordsKeepCopiesOfTheirTexts) {
  std::string writer = "TARO", title = "題名：オフ会のお知らせ";
  ACB* a = acbpool::Make(Template(7, writer, title));
  ASSERT_NE(a, nullptr);
  writer.assign(100, 'x');  // the parser's buffers are used again for the next header
  title.clear();
  EXPECT_EQ(a->writer, "TARO");
  EXPECT_EQ(a->title, "題名：オフ会のお知らせ");
  EXPECT_EQ(a->writer.data()[a->writer.size()], '\0');
  EXPECT_EQ(a->title.data()[a->title.size()], '\0');
  EXPECT_EQ(a->number, 7);
  EXPECT_EQ(a->offset, 70);
  acbpool::Release(a);
}

TEST(AcbPool, TextsLargerThanABlock) {
  const std::string title(3 * 1024 * 1024 + 17, 'T'), writer(70000, 'w');
  ACB* small = acbpool::Make(Template(1, "a", "b"));
  ACB* big = acbpool::Make(Template(2, writer, title));
  ACB* after = acbpool::Make(Template(3, "c", "d"));
  ASSERT_TRUE(small && big && after);
  EXPECT_EQ(big->title, title);
  EXPECT_EQ(big->writer, writer);
  acbpool::Release(big);
  EXPECT_EQ(small->title, "b");
  EXPECT_EQ(after->writer, "c");
  acbpool::Release(small);
  acbpool::Release(after);
}

TEST(AcbPool, ReleasedInAnyOrderAcrossManyBlocks) {
  std::mt19937 rng(3);
  std::vector<ACB*> live;
  std::vector<std::string> titles;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 30000; ++i) {
      std::string t = "title " + std::to_string(i) + std::string(rng() % 90, 'x');
      live.push_back(acbpool::Make(Template(i, "w" + std::to_string(i), t)));
      ASSERT_NE(live.back(), nullptr);
      titles.push_back(t);
    }
    // Every other record goes, in a shuffled order; the rest must be intact.
    std::vector<size_t> order(live.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<ACB*> kept;
    std::vector<std::string> keptTitles;
    for (size_t k = 0; k < order.size(); ++k) {
      size_t j = order[k];
      if (k % 2) {
        acbpool::Release(live[j]);
      } else {
        kept.push_back(live[j]);
        keptTitles.push_back(titles[j]);
      }
    }
    for (size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(kept[k]->title, keptTitles[k]);
    live = kept;
    titles = keptTitles;
  }
  for (ACB* a : live) acbpool::Release(a);
}

TEST(AcbPool, ARecordNotFromThePoolIsDeleted) {
  ACB* a = new ACB;
  a->title = "made elsewhere";
  acbpool::Release(a);  // the sanitizer build sees a leak or a bad free here
  acbpool::Release(nullptr);
}
