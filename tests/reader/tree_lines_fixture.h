// Boards built as records for the tests of the thread tree, the tree screen and the jump list:
// number order through next/prev and thread order as the chainer leaves it.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/context.h"
#include "log/log_files.h"
#include "reader/tree_lines.h"
#include "screen/headless.h"
#include "screen/menu.h"
#include "reader_steps_fixture.h"
#include "support/record_builder.h"

namespace treetest {

namespace hl = con::headless;

struct Art {
  int number;
  int parent = -1;
  std::string writer = "writer";
  std::string title = "title";
  uint16_t flags = 0;
};

// Thread order by the chainer's rules: each root in number order, followed depth first by its
// answers, each answer looked for among the later articles only.
inline void ChainChild(Article* p, Article*& last) {
  for (Article* c = p->next; c; c = c->next) {
    if (c->flags & ArticleChainSpare) continue;
    if (c->parentNumber != p->number) continue;
    c->threadPrev = last;
    last->threadNext = c;
    c->flags |= ArticleChainSpare;
    last = c;
    ChainChild(c, last);
  }
}

inline void Chain(Article* first) {
  Article* last = nullptr;
  for (Article* a = first; a; a = a->next) {
    if (a->flags & ArticleChainSpare) continue;
    a->flags |= ArticleRoot;
    a->threadPrev = last;
    if (last) last->threadNext = a;
    last = a;
    ChainChild(a, last);
  }
  for (Article* a = first; a; a = a->next) a->flags &= ~ArticleChainSpare;
}

struct TestBoard {
  Board bcb;
  testsupport::RecordBuilder records;

  explicit TestBoard(std::vector<Art> arts, const std::string& name = "#01 テスト", uint16_t flags = 0,
                     bool chain = true) {
    bcb.name = name;
    bcb.flags = flags;
    for (const Art& x : arts) {
      Article* a = records.article(&bcb, x.number, x.parent);
      records.texts(a, x.writer, x.title);
      a->log = logfiles::Keep("none.log", a->logSize());
    }
    if (chain) Chain(bcb.firstArticle);
    // Reading flags come after the chainer, which clears them.
    for (size_t i = 0; i < arts.size(); ++i) records.articles()[i]->flags |= arts[i].flags;
  }
  Article* at(int number) {
    for (auto& a : records.articles())
      if (a->number == number) return a.get();
    return nullptr;
  }
};

inline std::vector<std::string> Texts(const MenuLine* l) {
  std::vector<std::string> v;
  for (; l; l = l->next) v.push_back(l->text);
  return v;
}

// A writer's handle as the tree shows it: blank-padded to 16 bytes in brackets.
inline std::string W(const std::string& writer) {
  std::string s = writer;
  s.resize(16, ' ');
  return "【" + s + "】";
}

inline std::vector<std::string> Screen(int rows) {
  std::vector<std::string> s;
  for (int y = 1; y <= rows; ++y) s.push_back(hl::rowText(y));
  return s;
}

using readertest::Steps;
using readertest::Trimmed;

// The headless console at a given size and a reader context that matches it.
class TreeTest : public ::testing::Test {
 protected:
  ReaderContext rc;
  void Start(int cols, int rows) {
    hl::start(cols, rows);
    rc.screenCols = cols;
    rc.screenRows = rows;
    rc.scrollLines = rows - 2;
    rc.flags = FlagBossCommand;
  }
  void SetUp() override { Start(80, 25); }
  void TearDown() override {
    hl::onEmpty(nullptr);
    hl::stop();
  }
};

// A tree made of a board and opened as the current menu, freed at the end.
class OpenTreeTest : public TreeTest {
 protected:
  Menu md;
  MenuLine* lines = nullptr;
  void Open(TestBoard& b) {
    int n = 0;
    lines = BuildTreeLines(&rc, b.bcb.firstArticle, &n);
    ASSERT_NE(lines, nullptr);
    md.firstLine = lines;
    md.lineCount = n;
    rc.currentMenu = &md;
  }
  void TearDown() override {
    FreeTreeLines(lines);
    TreeTest::TearDown();
  }
};

}  // namespace treetest
