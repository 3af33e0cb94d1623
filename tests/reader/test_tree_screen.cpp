// The tree screen on the headless console: its title, the first unread line in the first row,
// C and M, the board popup, the resume start, the refresh and recolour steps, failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "reader/tree_lines.h"
#include "reader/board_menu.h"
#include "reader/tree_screen.h"
#include "screen/key_codes.h"
#include "tree_lines_fixture.h"

using namespace treetest;

namespace {

// Full-width characters count two bytes here and the half-width ﾏｰｸ three in all, which makes the
// legend 34 bytes. The lengths expected below depend on that sum, so changing a word here changes
// them too.
constexpr char kLegend[] = " 白:未読  黄:注目  緑:ﾏｰｸ  水:読了";

// The brackets take 4 bytes, so a 10-byte name gives 4 + 10 + 58 = 72, which leaves the clock its
// eight columns. A 40-byte name gives 4 + 40 + 34 = 78 and runs past column 72.
TEST(TreeTitle, LegendIsPaddedToTheFieldLeftByTheName) {
  ReaderContext rc;
  rc.screenCols = 80;
  struct Case {
    std::string name;
    size_t length;
  } cases[] = {
      {"#05 ABCDEF", 72},          // 10 bytes: legend padded to 58
      {std::string(34, 'n'), 72},  // exactly the legend's width: no padding
      {std::string(40, 'n'), 78},  // longer than 80 - 46: legend unpadded
      {"#12 日本語のボード", 72},
  };
  for (const Case& c : cases) {
    Board b;
    b.name = c.name;
    std::string t = MakeTreeTitle(&rc, &b);
    EXPECT_EQ(t.size(), c.length) << c.name;
    std::string head = "［" + c.name + "］" + kLegend;
    EXPECT_EQ(t.substr(0, head.size()), head) << c.name;
    // With no padding the search starts at the end of the string and also gives npos, so one check
    // serves padded and unpadded titles.
    EXPECT_EQ(t.find_first_not_of(' ', head.size()), std::string::npos) << c.name;
  }
}

TEST(TreeTitle, ALongNameIsCutOnACharacterBoundaryBeforeTheLastColumn) {
  ReaderContext rc;
  rc.screenCols = 80;
  Board b;
  std::string kana;
  for (int i = 0; i < 37; ++i) kana += "あ";
  b.name = "#01 " + kana;  // the 37th character would take bytes 78 and 79
  std::string t = MakeTreeTitle(&rc, &b);
  EXPECT_EQ(t.size(), 79u);
  // The opening bracket, "#01 " and 36 kana make 2 + 4 + 72 = 78 bytes. The 79th is a blank in
  // place of half a character.
  EXPECT_EQ(t, "［#01 " + kana.substr(0, 72) + " ");
}

class TreeScreenTest : public TreeTest {
 protected:
  // Articles 2 and 3 answer article 1, so thread order equals number order. Article 3 is the only
  // one without ArticleRead, which makes index 2 the expected start. Article 4 is marked as well
  // as read, and so would be the start if article 3 were read.
  TestBoard board{{{1, -1, "alice", "First", ArticleRead},
                   {2, 1, "bob", "", ArticleRead},
                   {3, 1, "carol", "", 0},
                   {4, -1, "dave", "Second", ArticleMarked | ArticleRead},
                   {5, -1, "eve", "Third", ArticleRead | ArticleAttention}}};
  // A made-up address that differs from null and from the test's board. It may only be compared,
  // never dereferenced.
  Board* outer = reinterpret_cast<Board*>(0x1);

  // The board is handed over through selectedData. currentBoard starts as null, so a test can see
  // it set while the screen is open and put back afterwards.
  int Run() {
    rc.selectedData = &board.bcb;
    rc.currentBoard = nullptr;
    return RunTreeScreen(&rc);
  }
};

TEST_F(TreeScreenTest, OpensOnTheFirstUnreadLineWithTitleAndColours) {
  std::vector<std::string> seen;
  std::vector<uint8_t> attrs;
  Steps steps;
  steps.Then(
      [&] {
        seen = Screen(25);
        for (int y = 2; y <= 5; ++y) attrs.push_back(hl::attrAt(1, y));
        EXPECT_EQ(rc.currentBoard, &board.bcb);
        // A failed ASSERT leaves only this lambda, so the checks after Run still execute.
        ASSERT_NE(rc.currentMenu, nullptr);
        EXPECT_EQ(rc.currentMenu->kind, MenuKind::ThreadTree);
      },
      {KeyEsc});
  steps.Install();
  // Taken before the screen opens, for the last check that closing it puts the old contents back.
  std::vector<std::string> before = Screen(25);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(steps.done(), 1u);
  ASSERT_EQ(seen.size(), 25u);
  // The clock takes the row's last eight columns.
  const std::string title = MakeTreeTitle(&rc, &board.bcb);
  EXPECT_EQ(title.size(), 72u);
  EXPECT_EQ(seen[0].substr(0, 72), title);
  // Article 3 is the first unread one: its line is in the first row, highlighted.
  EXPECT_EQ(Trimmed(seen[1]), "┗0003" + W("carol"));
  EXPECT_EQ(Trimmed(seen[2]), "0004" + W("dave") + "Second");
  EXPECT_EQ(Trimmed(seen[3]), "0005" + W("eve") + "Third");
  EXPECT_EQ(Trimmed(seen[4]), "");
  // The cursor line keeps its foreground 15 on background 0x70. Dave is marked and read and shows
  // 2, so the mark wins over read. Eve is read with attention and shows 11, so read wins over
  // attention. The row below the last line has the plain 0x07.
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70 | 15, 2, 11, 0x07}));
  EXPECT_EQ(rc.currentBoard, nullptr);
  EXPECT_EQ(rc.currentArticle, board.bcb.firstArticle);
  EXPECT_EQ(Screen(25), before);
}

TEST_F(TreeScreenTest, TitleRowUsesItsAttribute) {
  uint8_t attr = 0;
  Steps steps;
  steps.Then([&] { attr = hl::attrAt(3, 1); }, {'Q'});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(attr, 0x30);
}

TEST_F(TreeScreenTest, EverythingReadStartsOnTheFirstLine) {
  // Both bits matter: a marked line counts as a start even when read, so leaving article 4 marked
  // would open the list there.
  for (auto& a : board.records.articles()) a->flags = (a->flags | ArticleRead) & ~ArticleMarked;
  std::string row2;
  Steps steps;
  steps.Then([&] { row2 = Trimmed(hl::rowText(2)); }, {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(row2, "0001" + W("alice") + "First");
}

TEST_F(TreeScreenTest, WithNoNextBoardTheCursorStartsOnTheFirstLine) {
  // Article 3 is still unread, yet the start is not moved to it, because this flag keeps the
  // refresh from running.
  rc.flags |= FlagNoNextBoard;
  std::string row2;
  uint8_t attr = 0;
  Steps steps;
  steps.Then(
      [&] {
        row2 = Trimmed(hl::rowText(2));
        attr = hl::attrAt(1, 2);
      },
      {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(row2, "0001" + W("alice") + "First");
  EXPECT_EQ(attr, 0x70 | 11);
}

TEST_F(TreeScreenTest, ClearMakesEveryLineUnreadAndStartsFromTheTop) {
  std::vector<std::string> after;
  std::vector<uint8_t> attrs;
  Steps steps;
  // The first step only sends the key. The second looks at the next wait, when the list has been
  // redrawn.
  steps.Then(nullptr, {'c'})
      .Then(
          [&] {
            after = Screen(25);
            for (int y = 2; y <= 6; ++y) attrs.push_back(hl::attrAt(1, y));
          },
          {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  for (auto& a : board.records.articles()) EXPECT_EQ(a->flags & (ArticleRead | ArticleMarked), 0);
  ASSERT_EQ(after.size(), 25u);
  EXPECT_EQ(Trimmed(after[1]), "0001" + W("alice") + "First");
  EXPECT_EQ(Trimmed(after[2]), "┣0002" + W("bob"));
  // Article 4 has lost its mark and turns 15. Article 5 keeps its attention bit, which shows as 14
  // now that read no longer covers it.
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70 | 15, 15, 15, 15, 14}));
}

TEST_F(TreeScreenTest, ClearMarksRecoloursTheMarkedLine) {
  // With everything read, article 4's mark is the only thing that can hold the start away from the
  // first line, so the move to 0001 after M shows that the start was looked up again.
  for (auto& a : board.records.articles()) a->flags |= ArticleRead;
  board.bcb.flags |= BoardMarked;
  std::vector<uint8_t> attrs;
  std::string row2;
  Steps steps;
  steps.Then(nullptr, {'M'})
      .Then(
          [&] {
            row2 = Trimmed(hl::rowText(2));
            for (int y = 2; y <= 6; ++y) attrs.push_back(hl::attrAt(1, y));
          },
          {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(board.at(4)->flags & ArticleMarked, 0);
  EXPECT_EQ(board.bcb.flags & BoardMarked, 0);
  // Nothing unread or marked is left: the list starts from the top, all light cyan.
  EXPECT_EQ(row2, "0001" + W("alice") + "First");
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70 | 11, 11, 11, 11, 11}));
}

TEST_F(TreeScreenTest, BoardKeyOpensThePopupAndEscClosesIt) {
  // A board list of one entry, which is both first and last.
  rc.firstBoard = rc.lastBoard = &board.bcb;
  rc.boardMenuDepth = 1;  // the tree is opened from the top-level board menu
  std::string popup;
  std::string treeRow;
  Steps steps;
  steps.Then(nullptr, {'B'})
      .Then(
          [&] {
            for (auto& r : Screen(25)) popup += r + "\n";
          },
          {KeyEsc})
      .Then([&] { treeRow = Trimmed(hl::rowText(2)); }, {KeyEsc});
  steps.Install();
  int r = Run();
  rc.boardMenuDepth = 0;
  EXPECT_EQ(r, 0);
  // Three steps mean that the first Esc closed only the popup and the tree waited again for its
  // own.
  EXPECT_EQ(steps.done(), 3u);
  EXPECT_NE(popup.find(" ボード選択メニュー "), std::string::npos) << popup;
  EXPECT_NE(popup.find("#01 テスト"), std::string::npos) << popup;
  EXPECT_EQ(treeRow, "┗0003" + W("carol"));
  EXPECT_EQ(rc.currentBoard, nullptr);
}

TEST_F(TreeScreenTest, DecliningTheResumeKeepsTheTreeOpen) {
  std::string question;
  std::string treeRow;
  Steps steps;
  steps.Then(nullptr, {'x'})
      .Then(
          [&] {
            for (auto& r : Screen(25)) question += r + "\n";
          },
          {'N'})
      .Then([&] { treeRow = Trimmed(hl::rowText(2)); }, {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(steps.done(), 3u);
  EXPECT_NE(question.find(" レジューム処理 "), std::string::npos) << question;
  EXPECT_EQ(treeRow, "┗0003" + W("carol"));
  // Answering N must not leave the resume flag set.
  EXPECT_EQ(rc.flags & FlagResume, 0);
}

TEST_F(TreeScreenTest, ResumeArticleGivesTheStartLine) {
  rc.flags |= FlagNoNextBoard;  // no refresh: the start index stands as given
  // This is an article number, not a line index: article 4 is the line at index 3. A refresh would
  // have chosen article 3 instead.
  rc.resumeArticle = 4;
  std::string row2;
  Steps steps;
  steps.Then([&] { row2 = Trimmed(hl::rowText(2)); }, {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(row2, "0004" + W("dave") + "Second");
}

TEST_F(TreeScreenTest, ResumeWithoutArticleEndsTheReplayAtTheTree) {
  rc.flags |= FlagResume;
  rc.resumeArticle = 0;
  Steps steps;
  steps.Then(nullptr, {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(), 0);
  // With no article to go to, the flag is cleared and the tree waits for a real key.
  EXPECT_EQ(rc.flags & FlagResume, 0);
  EXPECT_EQ(steps.done(), 1u) << "the tree waited for a key";
}

TEST_F(TreeScreenTest, FailingToBuildTheTreeGivesMinusOneAndKeepsTheBoard) {
  rc.selectedData = &board.bcb;
  // Run would set currentBoard to null, so the call is made directly with a non-null value that
  // can be seen to survive.
  rc.currentBoard = outer;
  // Should the tree open after all, Esc closes it, and the test fails on the result instead of
  // running out of keys.
  hl::onEmpty([] { hl::pushKey(KeyEsc); });
  mem::FailAfter(0);
  int r = RunTreeScreen(&rc);
  // TreeTest's TearDown does not reset this, so it is switched off here, before the checks and
  // later tests allocate.
  mem::FailAfter(-1);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(rc.currentBoard, outer);
}

// --- the two descriptor callbacks ---

class TreeCallbackTest : public OpenTreeTest {
 protected:
  void Open(TestBoard& b) {
    OpenTreeTest::Open(b);
    // No board here has that many lines, so even an expected 0 proves that the refresh wrote the
    // index.
    md.startIndex = 99;
  }
};

TEST_F(TreeCallbackTest, RefreshFindsTheFirstUnreadOrMarkedLine) {
  struct Case {
    std::vector<uint16_t> flags;
    // Index of the first line that is marked or lacks ArticleRead, or 0 if there is none.
    // Attention alone counts as unread, but read with attention is passed over, so the last case
    // gives 1.
    int start;
  } cases[] = {
      {{0, 0, 0}, 0},
      {{ArticleRead, ArticleRead, 0}, 2},
      {{ArticleRead, ArticleRead | ArticleMarked, 0}, 1},
      {{ArticleRead, ArticleRead, ArticleRead}, 0},
      {{ArticleRead | ArticleAttention, ArticleAttention, ArticleRead}, 1},
  };
  for (const Case& c : cases) {
    TestBoard b(
        {{1, -1, "a", "t", c.flags[0]}, {2, -1, "b", "t", c.flags[1]}, {3, -1, "c", "t", c.flags[2]}});
    Open(b);
    EXPECT_EQ(RefreshTreeMenu(&rc), 0);
    EXPECT_EQ(md.startIndex, c.start);
    // Each pass builds a new list over the same pointer and TearDown frees only what it finds
    // there. Clearing the pointer keeps the last list from being freed twice.
    FreeTreeLines(lines);
    lines = nullptr;
  }
}

TEST_F(TreeCallbackTest, RefreshLeavesTheStartAloneDuringAResume) {
  TestBoard b({{1, -1, "a", "t", ArticleRead}, {2, -1, "b", "t"}});
  Open(b);
  rc.flags |= FlagResume;
  // The first unread line is at index 1, so a refresh that ignored the resume would change this 0.
  md.startIndex = 0;
  RefreshTreeMenu(&rc);
  EXPECT_EQ(md.startIndex, 0);
}

TEST_F(TreeCallbackTest, RecolourStartsAtTheFirstRowShown) {
  TestBoard b({{1, -1}, {2, -1}, {3, -1}, {4, -1}, {5, -1}});
  Open(b);
  // The flags change after the lines were built, so the right colours can come only from the
  // recolouring.
  for (auto& a : b.records.articles()) a->flags |= ArticleRead;
  b.at(5)->flags |= ArticleMarked;
  for (MenuLine* l = lines; l; l = l->next) {
    // Colours the recolouring does not produce here, so untouched lines can be told from rewritten
    // ones.
    l->fg = 9;
    l->bg = 4;
  }
  md.currentLine = lines->next->next->next;  // line 3, in the second row
  md.cursorRow = 1;
  EXPECT_EQ(RecolorTreeLines(&rc), 0);
  std::vector<int> fg, bg;
  for (MenuLine* l = lines; l; l = l->next) {
    fg.push_back(l->fg);
    bg.push_back(l->bg);
  }
  // The current line has index 3 and stands one row below the top, so the first row shows index 3
  // - 1 = 2. Indexes 0 and 1 keep 9, and the rest are recoloured to the end, with the marked
  // article 5 in 2.
  EXPECT_EQ(fg, (std::vector<int>{9, 9, 11, 11, 2}));
  EXPECT_EQ(bg, (std::vector<int>{4, 4, 0, 0, 0}));
}

}  // namespace
