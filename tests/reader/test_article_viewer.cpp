// The article viewer: an article cut into screen lines, attention lines, the keys of the viewer
// and the flags they leave, and an article no longer readable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "log/log_files.h"
#include "platform/memory.h"
#include "reader/article_viewer.h"
#include "article_pager_fixture.h"

using viewertest::FixturePath;
using viewertest::ReadAll;
using viewertest::World;

namespace {

struct Read {
  std::vector<std::string> text;
  std::vector<int> fg;
};

Read Collect(MenuLine* first) {
  Read r;
  for (MenuLine* l = first; l; l = l->next) {
    r.text.push_back(l->text);
    r.fg.push_back(l->fg * 16 + l->bg);
  }
  return r;
}

// The whole fixture as one article.
Article* WholeLog(World& w, const char* fixture) {
  w.log = FixturePath(fixture);
  Article* a = w.add(1);
  a->offset = 0;
  a->length = static_cast<uint32_t>(ReadAll(w.log).size());
  a->log = logfiles::Keep(w.log.c_str(), a->length);
  return a;
}

TEST(ReadArticleLines, CutsAtTheScreenWidthWithoutSplittingACharacter) {
  World w;
  Article* a = WholeLog(w, "viewer_lines.log");
  MenuLine* lines = ReadArticleLines(a, &w.rc);
  ASSERT_NE(lines, nullptr);
  Read r = Collect(lines);
  const std::vector<std::string> expected = {
      "Message  #   1          From: たろう",
      "普通の行です。",
      std::string(80, 'a'),
      "",  // a line of exactly the width is followed by an empty one
      std::string(79, 'b'),
      "漢",                         // its lead byte stood in the last column
      std::string(78, 'c') + "ぁ",  // 0x9F, a trail byte, in the last column: the pair stays whole
      "あ",
      "注目の行：ＺＮＢ速報があります",
      std::string(78, 'd') + "速",
      "報",
      "アイ",  // its line ended in LF alone: nothing else goes
      "速報と速報",
      "最後の行",
  };
  ASSERT_GE(r.text.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(r.text[i], expected[i]) << "line " << i;
  EXPECT_EQ(r.text.size(), expected.size() + 1);
  for (MenuLine* l = lines; l; l = l->next) {
    EXPECT_LE(l->text.size(), 80u);
    EXPECT_EQ(l->data, a);
  }
  FreeArticleLines(lines);
}

TEST(ReadArticleLines, EndOfArticleLineLayout) {
  for (int cols : {80, 72, 81}) {
    World w(cols, 25);
    Article* a = WholeLog(w, "viewer_noeol.log");
    MenuLine* lines = ReadArticleLines(a, &w.rc);
    ASSERT_NE(lines, nullptr);
    MenuLine* last = lines;
    while (last->next) last = last->next;
    const int at = cols / 2 - 9;
    EXPECT_EQ(last->text, std::string(at, '-') + "  End of Article  " + std::string(cols - at - 18, '-'))
        << cols;
    EXPECT_EQ(last->fg, 0x30);
    EXPECT_EQ(last->bg, 0);
    FreeArticleLines(lines);
  }
  // 31 dashes each side on 80 columns.
  World w;
  Article* a = WholeLog(w, "viewer_noeol.log");
  MenuLine* lines = ReadArticleLines(a, &w.rc);
  ASSERT_NE(lines, nullptr);
  MenuLine* last = lines;
  while (last->next) last = last->next;
  EXPECT_EQ(last->text.find("  End"), 31u);
  FreeArticleLines(lines);
}

TEST(ReadArticleLines, TheLastLineWithoutLineEndKeepsAllItsText) {
  World w;
  Article* a = WholeLog(w, "viewer_noeol.log");
  MenuLine* lines = ReadArticleLines(a, &w.rc);
  ASSERT_NE(lines, nullptr);
  Read r = Collect(lines);
  ASSERT_EQ(r.text.size(), 3u);
  EXPECT_EQ(r.text[0], "一行目");
  EXPECT_EQ(r.text[1], "最後の行ＡＢ");
  FreeArticleLines(lines);
}

TEST(ReadArticleLines, AttentionLinesInYellowOnCharacterBoundaries) {
  World w;
  Article* a = WholeLog(w, "viewer_lines.log");
  AttentionNode cut{nullptr, "Aイ"};  // bytes that occur only across "ア" and "イ"
  AttentionNode word{&cut, "速報"};
  w.rc.attentionList = &word;
  w.rc.flags |= FlagAttention;
  MenuLine* lines = ReadArticleLines(a, &w.rc);
  ASSERT_NE(lines, nullptr);
  std::vector<std::string> yellow;
  for (MenuLine* l = lines; l; l = l->next)
    if (l->fg == 14) yellow.push_back(l->text);
  // The word cut over two screen lines is found on neither; twice in a line is one line.
  EXPECT_EQ(yellow, (std::vector<std::string>{"注目の行：ＺＮＢ速報があります", "速報と速報"}));
  FreeArticleLines(lines);

  // Without the flag nothing is highlighted.
  w.rc.flags &= ~FlagAttention;
  lines = ReadArticleLines(a, &w.rc);
  for (MenuLine* l = lines; l && l->next; l = l->next) EXPECT_EQ(l->fg, 15) << l->text;
  FreeArticleLines(lines);
}

TEST(ReadArticleLines, AnArticleNoLongerInItsLogGivesTheErrorPane) {
  // The pane cuts its text to its width: the log sits at a short path, so that its name shows
  // wherever the sources were checked out.
  char dir[] = "/tmp/rv-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string shortPath = std::string(dir) + "/viewer_lines.log";
  {
    std::string bytes = ReadAll(FixturePath("viewer_lines.log"));
    FILE* f = fopen(shortPath.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  struct Cleanup {
    std::string path, dir;
    ~Cleanup() {
      unlink(path.c_str());
      rmdir(dir.c_str());
    }
  } cleanup{shortPath, dir};
  World w;
  Article* a = WholeLog(w, "viewer_lines.log");
  w.log = shortPath;
  a->log = logfiles::Keep(w.log.c_str(), a->logSize());
  const uint32_t size = a->length;
  a->offset = size - 10;  // the log is shorter than recorded
  a->length = 100;
  w.keys({' '});
  EXPECT_EQ(ReadArticleLines(a, &w.rc), nullptr);
  EXPECT_TRUE(w.shown(w.log.substr(w.log.rfind('/') + 1))) << "the pane names the log";

  std::string missing = w.log + ".gone";
  a->log = logfiles::Keep(missing.c_str(), a->logSize());
  a->offset = 0;
  w.keys({' '});
  EXPECT_EQ(ReadArticleLines(a, &w.rc), nullptr);
}

// --- the viewer with its command keys ---

struct Board : World {
  Article *a1, *a2, *a3;
  Board() {
    log = FixturePath("viewer_lines.log");
    a1 = add(1);
    a2 = add(2, 1);
    a3 = add(3);
    thread({a1, a2, a3});
    const std::string bytes = ReadAll(log);
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // Three stretches of the same log: lines 1-2, 3-5 and the rest.
    std::vector<uint32_t> starts = {0};
    for (size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\n') starts.push_back(static_cast<uint32_t>(i + 1));
    a1->offset = 0, a1->length = starts[2];
    a2->offset = starts[2], a2->length = starts[5] - starts[2];
    a3->offset = starts[5], a3->length = size - starts[5];
    for (Article* a : {a1, a2, a3}) a->log = logfiles::Keep(log.c_str(), size);
  }
  int open(Article* a) {
    rc.selectedData = a;
    return ViewArticle(&rc);
  }
};

TEST(ViewArticle, EscLeavesWithTheArticleReadAndTheScreenBack) {
  Board b;
  con::window(1, 1, 80, 25);
  con::gotoxy(1, 5);
  con::cputs("the tree below");
  b.keys({KeyEsc});
  EXPECT_EQ(b.open(b.a1), 0);
  EXPECT_TRUE(b.a1->flags & ArticleRead);
  EXPECT_EQ(viewertest::Trimmed(con::headless::rowText(5)), "the tree below");
  ASSERT_FALSE(b.screens.empty());
  EXPECT_EQ(b.screens[0][1].substr(0, 14), "Message  #   1");
}

TEST(ViewArticle, MTwiceLeavesTheArticleReadAndUnmarked) {
  Board b;
  b.keys({'m', 'M', 'q'});
  EXPECT_EQ(b.open(b.a1), 0);
  EXPECT_EQ(b.a1->flags & (ArticleRead | ArticleMarked), ArticleRead);
  EXPECT_FALSE(b.board.flags & BoardMarked);
  // The status line showed the mark after the first M.
  ASSERT_GE(b.screens.size(), 3u);
  EXPECT_EQ(b.screens[1][0].substr(0, 6), " Mark ");
  EXPECT_EQ(b.screens[2][0].substr(0, 6), " 読了 ");
}

TEST(ViewArticle, UnmarkingKeepsTheBoardMarkedWhileAnotherArticleIs) {
  Board b;
  b.a3->flags |= ArticleMarked;
  b.board.flags |= BoardMarked;
  b.keys({'M', KeyEsc});
  b.open(b.a1);
  EXPECT_TRUE(b.a1->flags & ArticleMarked);
  b.keys({'M', KeyEsc});
  b.open(b.a1);
  EXPECT_FALSE(b.a1->flags & ArticleMarked);
  EXPECT_TRUE(b.board.flags & BoardMarked);
}

TEST(ViewArticle, SKeepsTheFlagsAsTheyWere) {
  Board b;
  b.a1->flags |= ArticleAttention;
  // S asks before saving; "N" answers it (or is ignored where no question is asked).
  b.keys({'S', 'N', KeyEsc});
  b.open(b.a1);
  EXPECT_EQ(b.a1->flags, ArticleRoot | ArticleAttention | ArticleRead);
}

TEST(ViewArticle, NumberKeysLoadTheNextArticleAndTheEndsStay) {
  Board b;
  // 9 moves to 2 and to 3; 9 on 3 shows the pane and stays; 7 goes back to 2.
  b.keys({'9', '9', '9', ' ', '7', KeyEsc});
  EXPECT_EQ(b.open(b.a1), 0);
  EXPECT_EQ(b.rc.currentArticle, b.a2);
  EXPECT_TRUE(b.shown("最後のアーティクルです"));
  for (Article* a : {b.a1, b.a2, b.a3}) EXPECT_TRUE(a->flags & ArticleRead) << a->number;
}

TEST(ViewArticle, LeavingTheBoardAtItsEndGivesMinusOne) {
  Board b;
  // 6 on the last article: next topic? yes; no more threads: end this board.
  b.keys({'6', 'Y', 'Y'});
  EXPECT_EQ(b.open(b.a3), -1);
  EXPECT_EQ(b.rc.currentArticle, nullptr);
  EXPECT_TRUE(b.shown(" 未読アーティクルはありません "));
}

TEST(ViewArticle, AnUnreadableArticleShowsThePaneAndTheTreeStays) {
  Board b;
  std::string gone = b.log + ".gone";
  b.a1->log = logfiles::Keep(gone.c_str(), b.a1->logSize());
  con::window(1, 1, 80, 25);
  con::gotoxy(1, 3);
  con::cputs("the tree");
  b.keys({' '});
  EXPECT_EQ(b.open(b.a1), 0);
  EXPECT_FALSE(b.a1->flags & ArticleRead);
  EXPECT_EQ(viewertest::Trimmed(con::headless::rowText(3)), "the tree");
}

TEST(ViewArticle, MovingToAnArticleThatCannotBeReadEndsTheViewer) {
  Board b;
  std::string gone = b.log + ".gone";
  b.a2->log = logfiles::Keep(gone.c_str(), b.a2->logSize());
  b.keys({'9', ' '});
  EXPECT_EQ(b.open(b.a1), 0);
  EXPECT_TRUE(b.a1->flags & ArticleRead);
}

TEST(ViewArticle, CurrentMenuIsTheOpenersAfterEveryCommand) {
  Board b;
  Menu tree;
  tree.kind = MenuKind::ThreadTree;
  b.rc.currentMenu = &tree;
  b.keys({'9', '7', '6', KeyEsc});
  b.open(b.a1);
  EXPECT_EQ(b.rc.currentMenu, &tree);
}

}  // namespace

namespace {

TEST(ViewArticle, ShiftEnterOpensTheLogViewAtTheArticle) {
  Board b;
  b.rc.pagerPath = "true";
  b.a2->lineNo = 3;
  b.shifted(KeyEnter);
  b.keys({KeyEsc});
  EXPECT_EQ(b.open(b.a2), 0);
  const auto& cmds = con::headless::commands();
  ASSERT_EQ(cmds.size(), 1u);
  // The pager's own form of the line number (+3 for those known to take it).
  EXPECT_TRUE(cmds[0].find("+3") != std::string::npos || cmds[0].find("J3") != std::string::npos) << cmds[0];
  EXPECT_NE(cmds[0].find("viewer_lines.log"), std::string::npos) << cmds[0];
  // The viewer shows the article again afterwards.
  EXPECT_EQ(b.screens.back()[1].substr(0, 3), b.screens.front()[1].substr(0, 3));
}

TEST(ViewArticle, PrintingShowsInTheStatusLine) {
  Board b;
  char dir[] = "/tmp/revuva-viewer-print.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  b.rc.responsePath = std::string(dir) + "/";
  b.keys({'p', 'Y', ' ', KeyEsc});  // ' ': the pane saying where the article went
  b.open(b.a1);
  EXPECT_TRUE(b.a1->flags & ArticlePrinted);
  EXPECT_EQ(b.screens.front()[0].substr(6, 8), " 未印刷 ");
  EXPECT_EQ(b.screens.back()[0].substr(6, 8), " 印刷済 ");
  std::remove((b.rc.responsePath + "revuva.lst").c_str());
  rmdir(dir);
}

}  // namespace

namespace {

TEST(ReadArticleLines, OutOfMemoryIsReportedAndNothingIsKept) {
  struct Case {
    long allowed;  // checks that succeed before the failing one
    const char* message;
  } cases[] = {
      {0, "メモリ領域不足です（アーティクル表示領域）"},  // the text
      {4, "メモリー不足（行データ作成）"},                // a line, part way through
  };
  for (const auto& c : cases) {
    World w;
    Article* a = WholeLog(w, "viewer_lines.log");
    w.keys({' '});
    mem::FailAfter(c.allowed);
    MenuLine* lines = ReadArticleLines(a, &w.rc);
    mem::FailAfter(-1);
    EXPECT_EQ(lines, nullptr);
    EXPECT_TRUE(w.shown(c.message)) << c.message;
  }
}

}  // namespace

namespace {

// A size change while the article is read: its lines are cut again for the new width and the
// line of the article that was at the top stays there.
TEST(ViewArticle, AWiderScreenCutsTheLinesAgainWithTheSameLineOnTop) {
  World w;
  char path[] = "/tmp/revuva-recut-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string text =
      "Message  #   1\r\n" + std::string(120, 'a') + "\r\n" + std::string(79, 'b') + "\x8a\xbf\r\n";
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  w.log = path;
  Article* a = w.add(1);
  a->offset = 0;
  a->length = static_cast<uint32_t>(text.size());
  a->log = logfiles::Keep(w.log.c_str(), a->length);
  // At 80 columns: the header, two rows of "a", the 79 "b" and then the kanji on a row of its
  // own. Three lines down the "b" line is on top; at 100 columns the kanji joins it.
  for (int i = 0; i < 3; ++i) con::headless::pushKey(KeyDown);
  con::headless::pushResize(100, 30);
  w.keys({KeyEsc});
  w.rc.selectedData = a;
  EXPECT_EQ(ViewArticle(&w.rc), 0);
  unlink(path);
  ASSERT_FALSE(w.screens.empty());
  const std::vector<std::string>& s = w.screens.back();
  ASSERT_EQ(s.size(), 30u);
  EXPECT_EQ(viewertest::Trimmed(s[1]), std::string(79, 'b') + "\x8a\xbf");
  EXPECT_EQ(viewertest::Trimmed(s[2]), "line 1");
  EXPECT_EQ(viewertest::Trimmed(s[29]), "line 28");
  EXPECT_EQ(w.rc.screenCols, 100);
}

}  // namespace

namespace {

// A line's text ends at a NUL byte, as the screen shows it: an attention word after one is not
// on the screen and does not turn the line yellow (the analysis does not count it either).
TEST(ReadArticleLines, AnAttentionWordAfterANulByteIsNotHighlighted) {
  World w;
  char path[] = "/tmp/revuva-nul-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string word = "重要";
  const std::string text = "ab" + std::string(1, '\0') + word + "\r\n" + word + "\r\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  w.log = path;
  Article* a = w.add(1);
  a->offset = 0;
  a->length = static_cast<uint32_t>(text.size());
  a->log = logfiles::Keep(w.log.c_str(), a->length);
  AttentionNode attention{nullptr, word};
  w.rc.attentionList = &attention;
  w.rc.flags |= FlagAttention;
  MenuLine* lines = ReadArticleLines(a, &w.rc);
  unlink(path);
  ASSERT_NE(lines, nullptr);
  Read r = Collect(lines);
  ASSERT_EQ(r.text.size(), 3u);
  EXPECT_EQ(lines->fg, 15);
  EXPECT_EQ(lines->next->fg, 14);
  FreeArticleLines(lines);
}

}  // namespace
