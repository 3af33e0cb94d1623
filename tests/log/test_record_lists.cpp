// The record list operations (model/record_lists.h): links in both directions and the list's
// ends stay right whichever record is taken out or added.
#include <gtest/gtest.h>

#include <vector>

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
