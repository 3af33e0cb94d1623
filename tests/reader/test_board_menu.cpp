// The board menu on the headless console: lines, counts, colours, the cursor on the first board
// with unread articles, C, the popup, resume start and the failure paths.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "platform/cpus.h"
#include "platform/memory.h"
#include "reader/board_menu.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"
#include "screen/menu.h"
#include "reader_steps_fixture.h"
#include "support/record_builder.h"

namespace hl = con::headless;

namespace {

// Boards and articles built as records, as the analysis leaves them after sorting.
struct Boards {
  testsupport::RecordBuilder records;

  Board* Add(ReaderContext* rc, const std::string& name, uint16_t flags = 0) {
    return records.board(name, flags, rc);
  }
  Article* AddArticle(Board* b, int number, uint16_t flags = 0) {
    Article* a = records.article(b, number, -1, flags);
    records.texts(a, "writer", "title");
    return a;
  }
  void Articles(Board* b, int count, uint16_t flags = 0) {
    for (int i = 1; i <= count; ++i) AddArticle(b, i, flags);
  }
};

using readertest::Steps;
using readertest::Trimmed;

class BoardMenu : public ::testing::Test {
 protected:
  void SetUp() override { Start(80, 25); }
  void TearDown() override {
    hl::stop();
    mem::FailAfter(-1);
    rc.boardMenuDepth = 0;
  }
  void Start(int cols, int rows) {
    hl::start(cols, rows);
    rc.screenCols = cols;
    rc.screenRows = rows;
    rc.scrollLines = rows - 2;
    rc.shutterTime = -1;
  }
  // The usual start: the mail board and the free board always head the list.
  void Standard() {
    mail = b.Add(&rc, MailBoardName, BoardMail);
    free = b.Add(&rc, FreeBoardName);
  }
  // The row of the screen that shows board line i of the full-screen menu (title on row 1).
  static int RowOf(int i) { return 2 + i; }

  ReaderContext rc;
  Boards b;
  Board* mail = nullptr;
  Board* free = nullptr;
  Steps steps;
};

TEST(BoardColor, FollowsTheStateOfTheArticles) {
  struct Case {
    std::vector<uint16_t> flags;
    uint8_t colour;
  } cases[] = {
      {{}, 1},
      {{0, 0}, 15},
      {{ArticleRead, 0}, 15},
      {{0, ArticleAttention}, 14},
      {{ArticleRead, ArticleRead | ArticleAttention}, 11},
      {{ArticleRead, ArticleRead}, 11},
      {{ArticleRead | ArticleMarked, ArticleRead | ArticleAttention}, 2},
      {{ArticleMarked, ArticleAttention}, 2},
      {{ArticleRead | ArticleAttention, 0}, 14},  // attention anywhere counts while unread remain
  };
  for (const Case& c : cases) {
    ReaderContext rc;
    Boards bs;
    Board* board = bs.Add(&rc, "#01 x");
    int n = 1;
    for (uint16_t f : c.flags) bs.AddArticle(board, n++, f);
    EXPECT_EQ(BoardColor(board), c.colour) << "articles " << c.flags.size();
  }
}

TEST_F(BoardMenu, ColoursOfBoardsWalkedOnThreads) {
  // Enough articles for the boards' colours to be worked out on several threads.
  cpus::Assume(4);
  const uint16_t kinds[][2] = {{0, 15}, {ArticleAttention, 14}, {ArticleRead, 11}, {ArticleMarked, 2}};
  constexpr int kBoards = 20;
  for (int k = 0; k < kBoards; ++k) {
    Board* board = b.Add(&rc, "#" + std::to_string(10 + k) + " board");
    const uint16_t flags = kinds[k % 4][0];
    // The flag that sets the colour on one article in the middle, all read for a read board.
    for (int i = 1; i <= 1200; ++i)
      b.AddArticle(board, i, flags == ArticleRead ? ArticleRead : i == 600 ? flags : 0);
  }
  steps.Then(
      [&] {
        EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 15);  // current: the first board, unread
        for (int k = 1; k < kBoards; ++k) EXPECT_EQ(hl::attrAt(2, RowOf(k)), kinds[k % 4][1]) << k;
      },
      {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 1u);
  cpus::Assume(0);
}

TEST_F(BoardMenu, LinesShowCountsNamesAndColours) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 雑談");
  Board* b2 = b.Add(&rc, "#02 注目");
  Board* b3 = b.Add(&rc, "#03 既読");
  Board* b4 = b.Add(&rc, "#04 マーク");
  b.Articles(mail, 3, ArticleRead);
  b.Articles(b1, 12);
  b.AddArticle(b2, 1, ArticleAttention);
  b.Articles(b3, 2, ArticleRead);
  b.AddArticle(b4, 1, ArticleRead | ArticleMarked);
  b.AddArticle(b4, 2, ArticleRead | ArticleAttention);

  steps.Then(
      [&] {
        // The first board with unread articles is current, and so first on the screen.
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (0012) #01 雑談");
        EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 15);
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(1))), " (0001) #02 注目");
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(3))), " (0002) #04 マーク");
      },
      {KeyUp, KeyUp});
  steps.Then(
      [&] {
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (0003) 《 電子メール 》");
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(1))), " (----) 《 気軽な伝言板 》");
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(2))), " (0012) #01 雑談");
        EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 11);  // current, all read
        EXPECT_EQ(hl::attrAt(2, RowOf(1)), 1);          // no articles: dark blue
        EXPECT_EQ(hl::attrAt(2, RowOf(2)), 15);         // unread
        EXPECT_EQ(hl::attrAt(2, RowOf(3)), 14);         // attention
        EXPECT_EQ(hl::attrAt(2, RowOf(4)), 11);         // all read
        EXPECT_EQ(hl::attrAt(2, RowOf(5)), 2);          // marked
      },
      {'Q', 'Y'});
  steps.Install();
  int result = RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 2u);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(rc.lastKey, 'Y');
  EXPECT_EQ(rc.boardMenuDepth, 0);
}

TEST_F(BoardMenu, FiveDigitCountWidensTheField) {
  Standard();
  Board* big = b.Add(&rc, "#07 大");
  b.Articles(big, 1);
  big->articleCount = 12345;
  steps.Then([&] { EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (12345) #07 大"); }, {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
}

TEST_F(BoardMenu, TitleIsCutOneByteShortOfTheScreenWidth) {
  Standard();
  b.Articles(mail, 1);
  steps.Then(
      [&] {
        ASSERT_NE(rc.currentMenu, nullptr);
        std::string title = rc.currentMenu->title;
        EXPECT_EQ(title.size(), 79u);  // of the title's 131 bytes
        EXPECT_EQ(title.substr(0, 65), "［ボード選択メニュー］ 白:未読  黄:注目  緑:ﾏｰｸ  水:読了  紺:無題");
        EXPECT_EQ(title.find_first_not_of(' ', 65), std::string::npos);
        EXPECT_EQ(hl::rowText(1).substr(0, 65), title.substr(0, 65));
        EXPECT_EQ(hl::attrAt(1, 1), 0x30);
      },
      {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 1u);
}

TEST_F(BoardMenu, NarrowTitleKeepsWholeCharacters) {
  // 36 bytes would end inside "注": the character is left out whole.
  hl::stop();
  Start(37, 25);
  Standard();
  b.Articles(mail, 1);
  steps.Then([&] { EXPECT_STREQ(rc.currentMenu->title, "［ボード選択メニュー］ 白:未読  黄:"); }, {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 1u);
}

TEST_F(BoardMenu, EverythingReadShowsThePaneAndStartsAtTheTop) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(mail, 1, ArticleRead);
  b.Articles(b1, 2, ArticleRead);
  std::vector<bool> paneSeen;
  auto paneShown = [] {
    for (int y = 1; y <= 25; ++y)
      if (hl::rowText(y).find("全アーティクルを読み終りました") != std::string::npos) return true;
    return false;
  };
  // The pane on opening, then after the action key C... which makes everything unread again.
  steps.Then([&] { EXPECT_TRUE(paneShown()); }, {' '});
  steps.Then(
      [&] {
        EXPECT_FALSE(paneShown());
        EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 11);
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (0001) 《 電子メール 》");
      },
      {'C'});
  steps.Then(
      [&] {
        EXPECT_FALSE(paneShown());
        EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 15);
        EXPECT_EQ(hl::attrAt(2, RowOf(2)), 15);
      },
      {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 3u);
}

TEST_F(BoardMenu, ClearReachesBoardsBelowTheScreen) {
  Standard();
  b.Articles(mail, 1, ArticleRead | ArticleMarked);
  mail->flags |= BoardMarked;
  std::vector<Board*> many;
  for (int i = 1; i <= 40; ++i) {
    Board* x = b.Add(&rc, "#" + std::to_string(10 + i) + " board");
    b.Articles(x, 3, ArticleRead | (i == 40 ? ArticleMarked | ArticleAttention : 0));
    many.push_back(x);
  }
  many.back()->flags |= BoardMarked;
  steps.Then(nullptr, {' ', 'c'});  // the everything-read pane first
  steps.Then(nullptr, {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  for (const auto& a : b.records.articles()) {
    EXPECT_EQ(a->flags & (ArticleRead | ArticleMarked), 0);
  }
  EXPECT_EQ(many.back()->firstArticle->flags & ArticleAttention, ArticleAttention);
  for (const auto& x : b.records.boards()) EXPECT_EQ(x->flags & BoardMarked, 0);
  EXPECT_EQ(mail->flags & BoardMail, BoardMail);
}

TEST_F(BoardMenu, EnterAndFiveDoNothingOnAnEmptyBoard) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(b1, 1);
  // Cursor starts on #01; go up to the free board (empty) and press Enter and 5.
  steps.Then(nullptr, {KeyUp, KeyEnter, '5'});
  steps.Then(
      [&] {
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (----) 《 気軽な伝言板 》");
        EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 1);
      },
      {'Q', 'Y'});
  steps.Install();
  EXPECT_EQ(RunBoardMenu(&rc), 1);
}

TEST_F(BoardMenu, AnsweringNoKeepsTheMenuOpen) {
  Standard();
  b.Articles(mail, 1);
  steps.Then(nullptr, {'Q'});
  steps.Then(
      [&] {
        bool asked = false;
        for (int y = 1; y <= 25; ++y) asked |= hl::rowText(y).find(" 終了しますか？ ") != std::string::npos;
        EXPECT_TRUE(asked);
      },
      {'N'});
  steps.Then([&] { EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (0001) 《 電子メール 》"); }, {KeyEsc, 'Y'});
  steps.Install();
  EXPECT_EQ(RunBoardMenu(&rc), 0);
  EXPECT_EQ(steps.done(), 3u);
  EXPECT_EQ(rc.lastKey, 'Y');
}

TEST_F(BoardMenu, NoBoardsAtAll) {
  steps.Then(
      [&] {
        bool shown = false;
        for (int y = 1; y <= 25; ++y)
          shown |= hl::rowText(y).find("ボード名がありません") != std::string::npos;
        EXPECT_TRUE(shown);
      },
      {' '});
  steps.Install();
  EXPECT_EQ(RunBoardMenu(&rc), BoardMenuNoBoards);
}

TEST_F(BoardMenu, OutOfMemoryForTheLines) {
  Standard();
  b.Articles(mail, 1);
  std::string seen;
  steps.Then(
      [&] {
        for (int y = 1; y <= 25; ++y) seen += hl::rowText(y);
      },
      {' '});
  steps.Install();
  mem::FailAfter(0);
  EXPECT_EQ(RunBoardMenu(&rc), 0);
  mem::FailAfter(-1);
  EXPECT_NE(seen.find("メモリー不足（メニュー作成）"), std::string::npos);
  EXPECT_EQ(rc.boardMenuDepth, 0);
}

TEST_F(BoardMenu, OutOfMemoryForALineText) {
  Standard();
  b.Articles(mail, 1);
  std::string seen;
  steps.Then(
      [&] {
        for (int y = 1; y <= 25; ++y) seen += hl::rowText(y);
      },
      {' '});
  steps.Install();
  mem::FailAfter(1);  // the first line record, then nothing
  EXPECT_EQ(RunBoardMenu(&rc), 0);
  mem::FailAfter(-1);
  EXPECT_NE(seen.find("メモリー不足（メニュー行）"), std::string::npos);
}

TEST_F(BoardMenu, PopupIsFramedAroundTheLongestNameAndClosesOnEsc) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(b1, 1);
  b.Articles(mail, 1, ArticleRead);
  Article* reading = b1->firstArticle;
  rc.currentArticle = reading;
  rc.selectedData = reading;
  rc.boardMenuDepth = 1;  // a tree is open under the top-level board menu
  // L = 18 ("《 気軽な伝言板 》"): left (80 - 18) / 2 = 31, width 26, top (25 - 10) / 2 = 7.
  // The cursor is on the unread board, first in the list.
  steps.Then(
      [&] {
        EXPECT_EQ(hl::rowText(7, 31, 56), " (0001) #01 a             ");
        EXPECT_EQ(hl::attrAt(31, 7), 0x70 | 15);
        EXPECT_EQ(hl::charAt(29, 6), 0x01);  // frame corner, one column in from the saved area
        EXPECT_NE(hl::rowText(6).find(" ボード選択メニュー "), std::string::npos);
        EXPECT_EQ(hl::charAt(56 + 2, 6), 0x02);
        EXPECT_EQ(hl::charAt(29, 17), 0x03);  // ten list rows
      },
      {KeyUp, KeyUp});
  steps.Then(
      [&] {
        EXPECT_EQ(hl::rowText(7, 31, 56), " (0001) 《 電子メール 》  ");
        EXPECT_EQ(hl::rowText(8, 31, 56), " (----) 《 気軽な伝言板 》");
      },
      {KeyEsc});
  steps.Install();
  int result = RunBoardMenu(&rc);
  EXPECT_EQ(result, 0);      // closed on the mail board's line
  EXPECT_EQ(rc.lastKey, 0);  // the popup hands back no key
  EXPECT_EQ(rc.currentArticle, reading);
  EXPECT_EQ(rc.boardMenuDepth, 1);
}

TEST_F(BoardMenu, PopupWithANameTooLongForTheScreenStillOpens) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 " + std::string(69, 'x'));  // 73 bytes: the frame would leave the screen
  b.Articles(b1, 1);
  rc.selectedData = b1->firstArticle;
  rc.boardMenuDepth = 1;
  bool framed = false;
  steps.Then(
      [&] {
        framed = hl::charAt(2, 6) == 0x01 && hl::charAt(79, 6) == 0x02;
        EXPECT_EQ(hl::rowText(7, 4, 11), " (0001) ");
      },
      {KeyEsc});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 1u);
  EXPECT_TRUE(framed);
}

TEST_F(BoardMenu, ResumeStartsOnTheSavedBoard) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  Board* b2 = b.Add(&rc, "#02 b");
  b.Articles(b1, 1);
  b.Articles(b2, 1, ArticleRead);
  rc.flags |= FlagResume;
  rc.resumeBoard = "#02 b";
  rc.resumeArticle = 0;
  // The replay presses Enter by itself on the saved board, not on the first unread one, and so
  // opens that board's tree; without an article number the replay ends there.
  steps.Then([&] { EXPECT_NE(hl::rowText(1).find("［#02 b］"), std::string::npos); }, {KeyEsc});
  steps.Then([&] { EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (0001) #01 a"); }, {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 2u);
}

TEST_F(BoardMenu, ResumeOfAMissingBoardReplaysIntoTheFirstBoard) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(mail, 1, ArticleRead);
  b.Articles(b1, 1);
  rc.flags |= FlagResume;
  rc.resumeBoard = "#99 gone";
  steps.Then([&] { EXPECT_NE(hl::rowText(1).find("［《 電子メール 》］"), std::string::npos); }, {KeyEsc});
  steps.Then(nullptr, {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 2u);
}

// W on a board without articles writes mail only on the first board of the list (the mail
// board always is); on any other it starts a new article.
TEST_F(BoardMenu, WritingFromEmptyBoards) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(b1, 1);
  auto asksForId = [] {
    for (int y = 1; y <= 25; ++y)
      if (hl::rowText(y).find("送り先ＩＤ") != std::string::npos) return true;
    return false;
  };
  bool onMail = false, onFree = true;
  // From #01 (first row): up to the free board, W; then up to the mail board, W.
  steps.Then(nullptr, {KeyUp, 'W'});
  steps.Then([&] { onFree = asksForId(); }, {KeyEsc});
  steps.Then(nullptr, {KeyUp, KeyUp, 'W'});
  steps.Then([&] { onMail = asksForId(); }, {KeyEsc});
  steps.Then(nullptr, {'Q', 'Y'});
  steps.Install();
  try {
    RunBoardMenu(&rc);
  } catch (const hl::OutOfKeys&) {
    // The writers' own questions may want more keys than given; what matters is seen above.
  }
  EXPECT_GE(steps.done(), 4u);
  EXPECT_FALSE(onFree);
  EXPECT_TRUE(onMail);
}

TEST_F(BoardMenu, RefreshLeavesTheStartAloneDuringAReplay) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(b1, 1);
  MenuLine lines[3];
  Board* order[3] = {mail, free, b1};
  for (int i = 0; i < 3; ++i) {
    lines[i].data = order[i];
    if (i > 0) lines[i].prev = &lines[i - 1];
    if (i < 2) lines[i].next = &lines[i + 1];
  }
  Menu md;
  md.firstLine = md.currentLine = &lines[1];
  md.lineCount = 3;
  md.startIndex = 1;
  rc.currentMenu = &md;
  rc.flags |= FlagResume;
  RefreshBoardMenu(&rc);
  EXPECT_EQ(md.startIndex, 1);
  EXPECT_EQ(lines[2].fg, 15);
  rc.flags &= ~FlagResume;
  RefreshBoardMenu(&rc);
  EXPECT_EQ(md.startIndex, 2);
}

TEST_F(BoardMenu, ResumeIntoAnEmptyBoardEndsTheReplay) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(b1, 1);
  rc.flags |= FlagResume;
  rc.resumeBoard = FreeBoardName;
  rc.resumeArticle = 5;
  steps.Then(
      [&] {
        EXPECT_EQ(rc.flags & FlagResume, 0);
        // The cursor rests on the first board with unread articles.
        EXPECT_EQ(Trimmed(hl::rowText(RowOf(0))), " (0001) #01 a");
      },
      {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 1u);
}

TEST_F(BoardMenu, ResumeWithoutPositionIsNoReplay) {
  Standard();
  b.Articles(mail, 1);
  rc.flags |= FlagResume;
  steps.Then([&] { EXPECT_EQ(rc.flags & FlagResume, 0); }, {'Q', 'Y'});
  steps.Install();
  RunBoardMenu(&rc);
  EXPECT_EQ(steps.done(), 1u);
}

TEST_F(BoardMenu, NoNextBoardKeepsTheCursorAndSkipsTheRefresh) {
  Standard();
  Board* b1 = b.Add(&rc, "#01 a");
  b.Articles(b1, 1);
  rc.flags |= FlagNoNextBoard;
  steps.Then([&] { EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 1); }, {'C'});
  steps.Then([&] { EXPECT_EQ(hl::attrAt(2, RowOf(0)), 0x70 | 1); }, {'Q', 'Y'});
  steps.Install();
  EXPECT_EQ(RunBoardMenu(&rc), 0);
}

// UpdateBoardLine on its own: the line of the board just read takes its colour.
class UpdateLine : public ::testing::Test {
 protected:
  void SetUp() override {
    board = b.Add(&rc, "#01 a");
    other = b.Add(&rc, "#02 b");
    b.Articles(board, 2, ArticleRead);
    b.Articles(other, 1);
    line.data = board;
    line.fg = 15;
    md.firstLine = md.currentLine = &line;
    md.shownRow = 3;
    rc.currentMenu = &md;
  }
  ReaderContext rc;
  Boards b;
  Board* board = nullptr;
  Board* other = nullptr;
  MenuLine line;
  Menu md;
};

TEST_F(UpdateLine, AllReadTurnsLightCyan) {
  rc.currentArticle = board->lastArticle;
  UpdateBoardLine(&rc);
  EXPECT_EQ(line.fg, 11);
  EXPECT_EQ(md.shownRow, -1);
}

TEST_F(UpdateLine, AMarkTurnsGreen) {
  board->lastArticle->flags |= ArticleMarked;
  UpdateBoardLine(&rc);
  EXPECT_EQ(line.fg, 2);
}

TEST_F(UpdateLine, UnreadLeavesTheColour) {
  board->firstArticle->flags = 0;
  line.fg = 14;
  UpdateBoardLine(&rc);
  EXPECT_EQ(line.fg, 14);
  EXPECT_EQ(md.shownRow, 3);
}

TEST_F(UpdateLine, PopupLineIsMeasuredByItsOwnBoard) {
  // In the popup the outer tree's board is open; the line's own board decides.
  rc.currentBoard = other;
  UpdateBoardLine(&rc);
  EXPECT_EQ(line.fg, 11);
}

TEST_F(UpdateLine, NoNextBoardLeavesTheHighlightAlone) {
  rc.flags |= FlagNoNextBoard;
  UpdateBoardLine(&rc);
  EXPECT_EQ(line.fg, 11);
  EXPECT_EQ(md.shownRow, 3);
}

}  // namespace
