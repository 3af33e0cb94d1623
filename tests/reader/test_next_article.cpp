// Moving to the next article by number and along the threads, with the questions and panes at the ends.
#include <gtest/gtest.h>

#include "reader/next_article.h"
#include "article_pager_fixture.h"

using viewertest::World;

namespace {

// Two threads and a lone root, numbered so that thread order and number order differ:
// thread order 1, 3, 4, 2, 5, 6; number order 1 to 6.
struct Threads : World {
  Article *a1, *a2, *a3, *a4, *a5, *a6;
  Threads() {
    a1 = add(1);
    a2 = add(2);
    a3 = add(3, 1);
    a4 = add(4, 3);
    a5 = add(5, 2);
    a6 = add(6);
    thread({a1, a3, a4, a2, a5, a6});
  }
  int scan(Article* from, uint16_t key) {
    rc.currentArticle = from;
    rc.lastKey = key;
    return MoveToNextArticle(&rc);
  }
};

TEST(MoveToNextArticle, NumberOrder) {
  Threads t;
  EXPECT_EQ(t.scan(t.a3, '9'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a4);
  EXPECT_EQ(t.scan(t.a3, '7'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a2);
  EXPECT_TRUE(t.screens.empty()) << "no pane inside the board";
}

TEST(MoveToNextArticle, NumberOrderEndsShowTheirPanes) {
  struct Case {
    uint16_t key;
    int at;
    const char* message;
  } cases[] = {{'9', 6, "最後のアーティクルです"}, {'7', 1, "先頭のアーティクルです"}};
  for (const auto& c : cases) {
    Threads t;
    Article* from = c.at == 6 ? t.a6 : t.a1;
    t.keys({' '});
    EXPECT_EQ(t.scan(from, c.key), 0);
    EXPECT_EQ(t.rc.currentArticle, from);
    ASSERT_EQ(t.screens.size(), 1u);
    EXPECT_TRUE(viewertest::ScreenHolds(t.screens[0], c.message)) << c.message;
  }
}

TEST(MoveToNextArticle, ForwardInsideAThreadAsksNothing) {
  Threads t;
  EXPECT_EQ(t.scan(t.a1, '6'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a3);
  for (uint16_t k : {uint16_t('5'), KeyEnter, KeyRight}) {
    EXPECT_EQ(t.scan(t.a3, k), 1);
    EXPECT_EQ(t.rc.currentArticle, t.a4);
  }
  EXPECT_TRUE(t.screens.empty());
}

TEST(MoveToNextArticle, BackInsideAThreadAsksNothing) {
  Threads t;
  for (uint16_t k : {uint16_t('4'), KeyBS, KeyLeft}) {
    EXPECT_EQ(t.scan(t.a5, k), 1);
    EXPECT_EQ(t.rc.currentArticle, t.a2);
  }
  EXPECT_EQ(t.scan(t.a3, '4'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a1);
  EXPECT_TRUE(t.screens.empty());
}

TEST(MoveToNextArticle, LeavingAThreadForwardAsks) {
  Threads t;
  t.keys({'N'});
  EXPECT_EQ(t.scan(t.a4, '6'), 0);
  EXPECT_EQ(t.rc.currentArticle, t.a4);
  ASSERT_EQ(t.screens.size(), 1u);
  EXPECT_TRUE(viewertest::ScreenHolds(t.screens[0], " 次の話題に進みますか？ "));

  // Yes: the next root in number order after the thread's root.
  t.keys({'Y'});
  EXPECT_EQ(t.scan(t.a4, '6'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a2);
  t.keys({'Y'});
  EXPECT_EQ(t.scan(t.a5, '6'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a6);
}

TEST(MoveToNextArticle, LeavingAThreadBackAsks) {
  Threads t;
  t.keys({'N'});
  EXPECT_EQ(t.scan(t.a2, '4'), 0);
  EXPECT_EQ(t.rc.currentArticle, t.a2);
  EXPECT_TRUE(viewertest::ScreenHolds(t.screens.at(0), " 前の話題に移りますか？ "));
  // Yes: the last article of the previous thread.
  t.keys({'Y'});
  EXPECT_EQ(t.scan(t.a2, '4'), 1);
  EXPECT_EQ(t.rc.currentArticle, t.a4);
  // Yes on the first thread leaves the board.
  t.keys({'Y'});
  EXPECT_EQ(t.scan(t.a1, '4'), 1);
  EXPECT_EQ(t.rc.currentArticle, nullptr);
}

TEST(MoveToNextArticle, TheEndOfTheBoardOffersToEndIt) {
  {
    Threads t;
    t.keys({'Y', 'Y'});
    EXPECT_EQ(t.scan(t.a6, '6'), 0);
    EXPECT_EQ(t.rc.currentArticle, nullptr);
    ASSERT_EQ(t.screens.size(), 2u);
    EXPECT_TRUE(viewertest::ScreenHolds(t.screens[1], " 未読アーティクルはありません "));
    EXPECT_TRUE(viewertest::ScreenHolds(t.screens[1], " このボードを終了する "));
    EXPECT_TRUE(viewertest::ScreenHolds(t.screens[1], " キ ャ ン セ ル "));
  }
  {
    Threads t;
    t.keys({'Y', 'N'});
    EXPECT_EQ(t.scan(t.a6, '6'), 1);
    EXPECT_EQ(t.rc.currentArticle, t.a6);
    // The screen is as it was once the pane and the questions are gone.
    EXPECT_FALSE(viewertest::ScreenHolds(viewertest::Screen(25), "アーティクル番号："));
  }
  {
    // Asked even when earlier articles are still unread.
    Threads t;
    t.a1->flags |= ArticleRead;
    t.keys({'Y', KeyDown, KeyEnter});  // the cursor on the second choice
    EXPECT_EQ(t.scan(t.a6, '6'), 1);
    EXPECT_EQ(t.rc.currentArticle, t.a6);
  }
}

TEST(MoveToNextArticle, TheSearchPaneAndQuestionsLeaveTheScreenAsItWas) {
  Threads t;
  Article* a7 = t.add(7, 6);
  t.thread({t.a1, t.a3, t.a4, t.a2, t.a5, t.a6, a7});
  con::window(1, 1, 80, 25);
  con::textattr(0x0F);
  con::setwscroll(false);
  for (int y = 2; y <= 25; ++y) {
    con::gotoxy(1, y);
    con::cputs(std::string(80, static_cast<char>('A' + y % 26)).c_str());
  }
  con::setwscroll(true);
  // Row 1 holds the clock of the key wait; the rest must come back as it was.
  auto below = [] {
    auto s = viewertest::Screen(25);
    s.erase(s.begin());
    return s;
  };
  const auto before = below();
  t.keys({'Y', 'N'});
  EXPECT_EQ(t.scan(a7, '6'), 1);
  EXPECT_EQ(below(), before);
  t.keys({'Y'});
  EXPECT_EQ(t.scan(t.a4, '6'), 1);  // found at once: the pane comes and goes
  EXPECT_EQ(below(), before);
}

}  // namespace
