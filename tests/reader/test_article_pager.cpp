// The article pager: the status row and its fields, colours, scrolling and the keys that end it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "log/log_files.h"
#include "output/resume_file.h"
#include "reader/article_pager.h"
#include "article_pager_fixture.h"

using viewertest::Lines;
using viewertest::Trimmed;
using viewertest::World;

namespace {

// --- the status line ---

struct StatusCase {
  // ORed into the article by add(), which also sets ArticleRoot here because the cases pass no
  // parent.
  uint16_t flags;
  const char* text;
  // One attribute byte for the whole field, padding blanks included. The tests below call 0x10
  // blue and 0x30 cyan.
  int attr;
};

// Pins which flag wins in columns 1 to 6. Attention recolours an unread article from 0xF0 to 0xE0
// but changes nothing once ArticleRead is set, and ArticleMarked replaces the read text as well as
// its colour.
TEST(DrawArticleStatus, ReadAndMarkField) {
  const StatusCase cases[] = {
      {0, " 未読 ", 0xF0},
      {ArticleAttention, " 未読 ", 0xE0},
      {ArticleRead, " 読了 ", 0x30},
      {ArticleRead | ArticleAttention, " 読了 ", 0x30},
      {ArticleRead | ArticleMarked, " Mark ", 0x20},
  };
  for (const auto& c : cases) {
    // A new World for each case restarts the console and builds a new article, so neither flags
    // nor painted cells carry over from the case before.
    World w;
    Article* a = w.add(1, -1, c.flags);
    w.rc.currentArticle = a;
    DrawArticleStatus(&w.rc);
    EXPECT_EQ(con::headless::rowText(1, 1, 6), c.text) << c.flags;
    for (int x = 1; x <= 6; ++x) EXPECT_EQ(con::headless::attrAt(x, 1), c.attr) << c.flags << " col " << x;
  }
}

// The field is eight columns wide, 7 to 14: a blank, three double-width characters and a blank.
// Checking the attribute at both ends shows that the blanks are coloured too.
TEST(DrawArticleStatus, PrintField) {
  for (bool printed : {false, true}) {
    World w;
    Article* a = w.add(1, -1, printed ? ArticlePrinted : 0);
    w.rc.currentArticle = a;
    DrawArticleStatus(&w.rc);
    EXPECT_EQ(con::headless::rowText(1, 7, 14), printed ? " 印刷済 " : " 未印刷 ");
    EXPECT_EQ(con::headless::attrAt(7, 1), printed ? 0x30 : 0xF0);
    EXPECT_EQ(con::headless::attrAt(14, 1), printed ? 0x30 : 0xF0);
  }
}

// The two arrows take their colours from the neighbours' flags, not from the current article's.
// The cases give the precedence: marked (0x20), then read (0x30), then attention (0xE0), then
// plain unread (0xF0).
TEST(DrawArticleStatus, NeighbourColours) {
  struct Case {
    uint16_t flags;
    int attr;
  } cases[] = {
      {0, 0xF0},
      {ArticleAttention, 0xE0},
      {ArticleRead | ArticleAttention, 0x30},
      {ArticleMarked, 0x20},
      {ArticleRead | ArticleMarked | ArticleAttention, 0x20},
  };
  for (const auto& c : cases) {
    World w;
    Article* root = w.add(1);
    Article* mid = w.add(2, 1);
    Article* last = w.add(3, 2);
    // The current article needs a neighbour on both sides, and the following one must not be a
    // root, or its arrow would be blue whatever its flags.
    w.thread({root, mid, last});
    // ORed in rather than assigned, so that the first article keeps the ArticleRoot flag that
    // add() gave it.
    root->flags |= c.flags;
    last->flags |= c.flags;
    w.rc.currentArticle = mid;
    DrawArticleStatus(&w.rc);
    EXPECT_EQ(con::headless::rowText(1, 15, 18), "△▽");
    // Each arrow is double-width, so 15 and 17 are the columns where the two characters start.
    EXPECT_EQ(con::headless::attrAt(15, 1), c.attr) << c.flags;
    EXPECT_EQ(con::headless::attrAt(17, 1), c.attr) << c.flags;
  }
}

TEST(DrawArticleStatus, ThreadEndsShowBlue) {
  World w;
  Article* r1 = w.add(1);
  Article* r2 = w.add(2);
  Article* c2 = w.add(3, 2);
  // Two threads in one chain: article 1 alone, then article 2 with its reply 3. The links run
  // across the border between the threads, so a null link alone cannot tell where a thread ends.
  w.thread({r1, r2, c2});
  // A root shows its predecessor in blue although it has one; the next root counts as none.
  w.rc.currentArticle = r2;
  DrawArticleStatus(&w.rc);
  EXPECT_EQ(con::headless::attrAt(15, 1), 0x10);
  // The reply c2 is in the same thread and unread, so its arrow gets the unread colour.
  EXPECT_EQ(con::headless::attrAt(17, 1), 0xF0);
  w.rc.currentArticle = r1;
  DrawArticleStatus(&w.rc);
  EXPECT_EQ(con::headless::attrAt(15, 1), 0x10);
  // r1 does have a threadNext, but that is the root r2, so the arrow is blue just as for a null
  // link.
  EXPECT_EQ(con::headless::attrAt(17, 1), 0x10);
  w.rc.currentArticle = c2;
  DrawArticleStatus(&w.rc);
  EXPECT_EQ(con::headless::attrAt(15, 1), 0xF0);
  EXPECT_EQ(con::headless::attrAt(17, 1), 0x10);
}

// The marker stands at column 19 + offset * 50 / size in whole numbers. For offset 999 of 1000
// that is 49950 / 1000 = 49, so column 68, while the closing bar is at 69. For offset 3000000000
// the product is 150000000000, which needs 64-bit arithmetic.
TEST(DrawArticleStatus, RulerAndMarker) {
  struct Case {
    int64_t offset, size;
    int column;
  } cases[] = {
      {0, 1000, 19},                          // the opening bar
      {500, 1000, 19 + 25},                   // the middle
      {999, 1000, 19 + 49},                   // just left of the closing bar
      {19, 1000, 19},                         // the division truncates
      {3000000000LL, 4000000000LL, 19 + 37},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    World w;
    Article* a = w.add(1);
    a->offset = c.offset;
    // add() gave the log a size of 1000. Keeping the same file name with the case's size changes
    // only the divisor of the ruler.
    a->log = logfiles::Keep(a->logFile(), c.size);
    w.rc.currentArticle = a;
    DrawArticleStatus(&w.rc);
    std::string row = con::headless::rowText(1);
    EXPECT_EQ(con::headless::charAt(c.column, 1), '*') << c.offset;
    EXPECT_EQ(con::headless::attrAt(c.column, 1), 0xC0) << c.offset;
    // The rest of the ruler is unchanged and cyan.
    std::string ruler = "|････1････2････3････4････5････6････7････8････9････|";
    // The ruler string starts at screen column 19, so a column becomes an index by subtracting 19.
    // Its half-width dots take one byte each, which lets bytes and columns agree.
    ruler[c.column - 19] = '*';
    EXPECT_EQ(row.substr(18, 51), ruler) << c.offset;
    // The marker cell has its own colour, 0xC0, so when it covers column 19 the ruler's colour is
    // read from column 20 instead.
    EXPECT_EQ(con::headless::attrAt(c.column == 19 ? 20 : 19, 1), 0x30);
    for (int x = 70; x <= 80; ++x) EXPECT_EQ(con::headless::attrAt(x, 1), 0x30) << x;
    EXPECT_EQ(Trimmed(row.substr(69)), "");
  }
}

// --- the loop ---

struct Viewer : World {
  Article* a;
  // The base must be built first: it starts the console and sets up the board that add() puts the
  // article on. The article is an unread root, which is why the status row reads as unread in the
  // tests below.
  explicit Viewer(int cols = 80, int rows = 25) : World(cols, rows) {
    a = add(1);
    rc.currentArticle = a;
  }
  std::string row(int y) { return Trimmed(con::headless::rowText(y)); }
};

TEST(PageArticle, PaintsStatusAndTextAndTheEndLine) {
  Viewer v;
  // The pager walks raw next and prev pointers into nodes that Lines owns, so the chain has to
  // outlive the call.
  Lines lines(5);
  // A script must finish with a key that ends the loop. If the pager waits once more, the key
  // handler throws OutOfKeys.
  v.keys({KeyEsc});
  EXPECT_EQ(PageArticle(&v.rc, lines.first), KeyEsc);
  EXPECT_EQ(v.row(2), "line 01");
  EXPECT_EQ(v.row(6), "line 05");
  // The end text is 18 characters wide and starts at index 80 / 2 - 9 = 31, so exactly 31 dashes
  // come before it.
  EXPECT_EQ(v.row(7).substr(0, 31), std::string(31, '-'));
  EXPECT_EQ(con::headless::attrAt(1, 2), 15);
  EXPECT_EQ(con::headless::attrAt(1, 7), 0x30);
  EXPECT_EQ(con::headless::attrAt(80, 7), 0x30);
  EXPECT_EQ(v.row(8), "");
  EXPECT_EQ(con::headless::rowText(1, 1, 6), " 未読 ");
  EXPECT_EQ(con::headless::cursorShape(), 0);
}

TEST(PageArticle, AShortArticleNeverMoves) {
  Viewer v;
  Lines lines(24 - 1);  // with its end line exactly fills the 24 rows
  v.keys({KeyDown, '2', '3', KeyPgUp, '8', '1'});
  v.shifted(KeyDown);
  v.shifted(KeyPgUp);
  v.keys({KeyEsc});
  PageArticle(&v.rc, lines.first);
  // A screen is noted at each key wait, before the key is handed over, so the screen noted at the
  // final KeyEsc shows the effect of the last shifted key.
  for (const auto& s : v.screens) {
    EXPECT_EQ(Trimmed(s[1]), "line 01");
    EXPECT_EQ(s[24].substr(31, 18), "  End of Article  ");
  }
}

TEST(PageArticle, ScrollingStopsAtBothEnds) {
  Viewer v;
  Lines lines(40);  // 41 lines in 24 rows: 17 lines of travel
  // Three presses more than the travel allows, so the last three must leave the screen as it is.
  for (int i = 0; i < 20; ++i) v.keys({KeyDown});
  v.keys({KeyEsc});
  PageArticle(&v.rc, lines.first);
  EXPECT_EQ(v.row(2), "line 18");
  EXPECT_EQ(con::headless::rowText(25).substr(31, 18), "  End of Article  ");
  EXPECT_EQ(con::headless::attrAt(1, 25), 0x30);
  EXPECT_EQ(con::headless::rowText(1, 1, 6), " 未読 ") << "the status line stays";

  // Constructing this second Viewer restarts the console and replaces the key handler, so from
  // here on the screen and the key waits belong to back. The chain of lines is used again from its
  // first line.
  Viewer back;
  back.keys({KeyPgUp, KeyUp, KeyUp, KeyUp, '8', KeyPgDn, KeyUp, KeyEsc});
  PageArticle(&back.rc, lines.first);
  ASSERT_EQ(back.screens.size(), 8u);
  EXPECT_EQ(Trimmed(back.screens[1][1]), "line 18");  // PgUp went 17 of its 23 lines
  EXPECT_EQ(Trimmed(back.screens[2][1]), "line 17");
  EXPECT_EQ(Trimmed(back.screens[5][1]), "line 14");
  EXPECT_EQ(Trimmed(back.screens[6][1]), "line 01");
  EXPECT_EQ(back.row(2), "line 01");
  EXPECT_EQ(back.row(25), "line 24");
}

TEST(PageArticle, PageKeysFollowScrollLinesAndShiftMovesAFullPage) {
  struct Case {
    int scrollLines;
    uint16_t key;
    bool shift;
    const char* top;
  } cases[] = {
      {23, KeyPgUp, false, "line 24"}, {23, KeyPgUp, true, "line 24"}, {23, '3', false, "line 24"},
      {5, KeyPgUp, false, "line 06"},  {5, KeyPgUp, true, "line 24"},  {5, '3', false, "line 06"},
      {5, KeyDown, true, "line 05"},
  };
  for (const auto& c : cases) {
    Viewer v;
    v.rc.scrollLines = c.scrollLines;
    Lines lines(80);
    v.script.emplace_back(c.key, c.shift);
    v.keys({KeyEsc});
    PageArticle(&v.rc, lines.first);
    EXPECT_EQ(v.row(2), c.top) << c.scrollLines << " " << c.key << " " << c.shift;
  }
  // Back by a page from the page's end.
  Viewer v;
  v.rc.scrollLines = 5;
  Lines lines(80);
  // The top line goes 1, 24, 47 with the two shifted pages, back 5 to 42 with KeyPgDn, then back 4
  // to 38 with the shifted KeyUp. With 81 lines the last possible top is 58, so neither end cuts a
  // move short.
  v.shifted(KeyPgUp);
  v.shifted(KeyPgUp);
  v.keys({KeyPgDn});
  v.shifted(KeyUp);
  v.keys({KeyEsc});
  PageArticle(&v.rc, lines.first);
  EXPECT_EQ(v.row(2), "line 38");
  v.shifted(KeyPgDn);
  v.keys({KeyEsc});
  PageArticle(&v.rc, lines.first);  // a fresh call paints from the top again
  EXPECT_EQ(v.row(2), "line 01");
}

TEST(PageArticle, ScrollingByOneMovesTheRowsInsteadOfRepainting) {
  Viewer v;
  Lines lines(40);
  v.keys({KeyDown, KeyDown, KeyUp, KeyEsc});
  PageArticle(&v.rc, lines.first);
  for (size_t i = 0; i < v.screens.size(); ++i) {
    // Screen i is the state after i keys, so the tops are 1, 2, 3 and 2. The lowest line reached
    // is 26 of 40, which keeps the end line out of the comparison.
    int top = i == 0 ? 1 : i == 1 ? 2 : i == 2 ? 3 : 2;
    for (int r = 0; r < 24; ++r) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "line %02d", top + r);
      EXPECT_EQ(Trimmed(v.screens[i][r + 1]), buf) << "screen " << i << " row " << r + 2;
    }
  }
}

struct KeyCase {
  uint16_t key;
  bool shift;
  // What PageArticle returns: the command, with several keys folded into one digit or an
  // upper-case letter.
  int result;
  // What stays in rc.lastKey. It keeps the key really pressed, so KeyLeft returns '4' but is
  // remembered as KeyLeft; letters are stored in upper case.
  uint16_t last;
};

TEST(PageArticle, CommandKeysEndTheLoop) {
  const KeyCase cases[] = {
      {KeyBS, false, '4', KeyBS},       {'4', false, '4', '4'},
      {KeyLeft, false, '4', KeyLeft},   {KeyEnter, false, '6', KeyEnter},
      {'5', false, '6', '5'},           {'6', false, '6', '6'},
      {KeyRight, false, '6', KeyRight}, {KeyEnter, true, KeyEnter | KeyShifted, KeyEnter | KeyShifted},
      {KeyEsc, false, KeyEsc, KeyEsc},  {'7', false, '7', '7'},
      {'9', false, '9', '9'},           {'b', false, 'B', 'B'},
      {'j', false, 'J', 'J'},           {'m', false, 'M', 'M'},
      {'p', false, 'P', 'P'},           {'q', false, 'Q', 'Q'},
      {'r', false, 'R', 'R'},           {'s', false, 'S', 'S'},
      {'w', false, 'W', 'W'},           {'W', false, 'W', 'W'},
  };
  for (const auto& c : cases) {
    Viewer v;
    Lines lines(3);
    v.script.emplace_back(c.key, c.shift);
    EXPECT_EQ(PageArticle(&v.rc, lines.first), c.result) << c.key;
    EXPECT_EQ(v.rc.lastKey, c.last) << c.key;
  }
}

TEST(PageArticle, OtherKeysAreIgnored) {
  Viewer v;
  Lines lines(3);
  v.keys({'a', 'z', 'Y', 'N', KeyIns, KeyF1});
  v.shifted(KeyLeft);
  v.shifted(KeyRight);
  v.keys({'q'});
  EXPECT_EQ(PageArticle(&v.rc, lines.first), 'Q');
  // Six plain keys, two shifted arrows and the final 'q' make nine waits, so an ignored key uses
  // up one wait and the loop goes on. KeyLeft and KeyRight end the loop only without shift.
  EXPECT_EQ(v.screens.size(), 9u);
}

TEST(PageArticle, TheResumeMessageShowsOnlyWithVerbose) {
  for (bool verbose : {false, true}) {
    Viewer v;
    v.rc.flags |= FlagResume | (verbose ? FlagVerbose : 0);
    const int t[6] = {125, 3, 4, 5, 6, 7};
    std::copy(t, t + 6, v.rc.resumeTime);
    Lines lines(3);
    // The message pane waits for a key of its own, so the verbose run needs one more before
    // KeyEsc.
    if (verbose) v.keys({' '});
    v.keys({KeyEsc});
    PageArticle(&v.rc, lines.first);
    EXPECT_FALSE(v.rc.flags & FlagResume);
    // The first number is printed as it is stored, 125, and the other five are padded to two
    // digits.
    EXPECT_EQ(v.shown(" レジュームしました 125/03/04,05:06:07 "), verbose);
    // Once only: the next article shows no pane.
    v.screens.clear();
    // One key is enough only if no pane opens: a pane would take this KeyEsc, and the next wait
    // would throw OutOfKeys.
    v.keys({KeyEsc});
    PageArticle(&v.rc, lines.first);
    EXPECT_FALSE(v.shown("レジュームしました"));
  }
}

TEST(PageArticle, ResumeDeclinedStaysWithTheMenuPutBack) {
  Viewer v;
  Menu tree;
  tree.kind = MenuKind::ThreadTree;
  v.rc.currentMenu = &tree;
  Lines lines(3);
  // 'N' answers the question that 'x' raises. The loop then carries on, so it still takes KeyEsc
  // to leave, and the menu that was current must be back in place.
  v.keys({'x', 'N', KeyEsc});
  EXPECT_EQ(PageArticle(&v.rc, lines.first), KeyEsc);
  EXPECT_EQ(v.rc.currentMenu, &tree);
  EXPECT_EQ(v.row(2), "line 01");
}

TEST(PageArticle, ResumeWrittenNamesTheArticleAndEndsTheLoop) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array. The test moves
  // into that directory to keep the resume file away from the caller's.
  char dir[] = "/tmp/revuva-viewer-resume.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  {
    Viewer v;
    v.a->number = 42;
    Menu tree;
    tree.kind = MenuKind::ThreadTree;
    v.rc.currentMenu = &tree;
    Lines lines(3);
    v.keys({'X', 'Y'});
    EXPECT_EQ(PageArticle(&v.rc, lines.first), 'X');
    // The answer 'Y' was the last key pressed, but lastKey still holds the command that ended the
    // loop.
    EXPECT_EQ(v.rc.lastKey, 'X');
    EXPECT_TRUE(v.rc.flags & FlagResume);
    EXPECT_EQ(v.rc.currentMenu, &tree);
    // The viewer's record told the writer to keep the board and the article.
    std::string saved = viewertest::ReadAll(ResumeFileName());
    // The board name and the article number must stand on neighbouring lines ending in CR LF;
    // ReadAll opens the file in binary mode, so the line ends arrive unchanged.
    EXPECT_NE(saved.find("\r\n#12 テスト会議室\r\n42\r\n"), std::string::npos);
    chmod(ResumeFileName(), 0644);
    unlink(ResumeFileName());
  }
  // Back to the old directory before rmdir, so that later tests do not run in a removed one. rmdir
  // succeeds only on an empty directory, hence the unlink above.
  EXPECT_EQ(chdir(here), 0);
  rmdir(dir);
}

TEST(PageArticle, HelpComesBackToTheText) {
  Viewer v;
  Lines lines(40);
  v.keys({KeyDown, '?', ' ', KeyEnd, ' ', KeyDown, KeyEsc});
  PageArticle(&v.rc, lines.first);
  EXPECT_TRUE(v.shown("：アーティクルのダウンスクロール"));
  EXPECT_EQ(v.row(2), "line 03");
  EXPECT_EQ(v.rc.menuTop, 2);
  EXPECT_EQ(v.rc.menuLeft, 10);
}

TEST(SkipLines, AdvancesOrGivesNull) {
  Lines lines(3);  // four lines with the end line
  EXPECT_EQ(SkipLines(lines.first, 0), lines.first);
  // The end line counts as a line: three steps from the first reach it, and a fourth runs off the
  // chain and gives null.
  EXPECT_EQ(SkipLines(lines.first, 3), lines.store[3].get());
  EXPECT_EQ(SkipLines(lines.first, 4), nullptr);
  EXPECT_EQ(SkipLines(nullptr, 1), nullptr);
}

}  // namespace
