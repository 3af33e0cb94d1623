// The thread tree lines: branches in their columns, writers and titles cut and padded, numbers,
// colours, keys, the progress pane and the failure paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "output/write_article.h"
#include "output/write_mail.h"
#include "platform/memory.h"
#include "reader/tree_lines.h"
#include "screen/key_codes.h"
#include "tree_lines_fixture.h"

using namespace treetest;

namespace {

// Checks the lines BuildTreeLines makes from a board's articles: their text, colour, key table and
// article pointer, and what is left behind when memory runs out. Most tests describe a board as a
// list of number, parent, writer and title, and Build turns it into plain strings, so the expected
// tree can be written out as it appears on screen. BuildTreeLines returns a linked list that the
// caller gives back to FreeTreeLines, and ArticleInTree must be clear on the articles once it
// returns. Later classes test FormatWriterTitle alone and the two clearing actions on an open
// tree.
class TreeLinesTest : public TreeTest {
 protected:
  std::vector<std::string> Build(TestBoard& b, int* count = nullptr) {
    // Starts at a value no list can have, so a count that was never written fails the comparison
    // below.
    int n = -1;
    MenuLine* lines = BuildTreeLines(&rc, b.bcb.firstArticle, &n);
    EXPECT_NE(lines, nullptr);
    std::vector<std::string> t = Texts(lines);
    EXPECT_EQ(n, static_cast<int>(t.size()));
    if (count) *count = n;
    // The texts were copied into strings first; the lines are gone after this call.
    FreeTreeLines(lines);
    return t;
  }
};

TEST_F(TreeLinesTest, TheExampleTree) {
  // Each level of answers takes one two-byte column. Article 2 has a later sibling, 3, so it gets
  // ┣ and a bar runs through the line of its answer 4; article 3 is the last answer and gets ┗.
  TestBoard b({{1, -1, "writerA", "First title"},
               {2, 1, "writerB"},
               {3, 1, "writerC"},
               {4, 2, "writerD"},
               {5, -1, "writerE", "Second title"}});
  EXPECT_EQ(Build(b), (std::vector<std::string>{
                          "0001" + W("writerA") + "First title",
                          "┣0002" + W("writerB"),
                          "┃┗0004" + W("writerD"),
                          "┗0003" + W("writerC"),
                          "0005" + W("writerE") + "Second title",
                      }));
}

TEST_F(TreeLinesTest, LinesCarryTheirArticleColourAndTheTreeKeys) {
  TestBoard b({{1, -1, "a", "t", ArticleRead},
               {2, 1, "b", "", ArticleMarked | ArticleRead},
               {3, 1, "c", "", ArticleAttention},
               {4, -1, "d", "t"}});
  int n = 0;
  MenuLine* lines = BuildTreeLines(&rc, b.bcb.firstArticle, &n);
  ASSERT_NE(lines, nullptr);
  std::vector<uint8_t> fg;
  for (MenuLine* l = lines; l; l = l->next) {
    fg.push_back(l->fg);
    EXPECT_EQ(l->bg, 0);
    EXPECT_EQ(l->flags, LineRepaint);
    EXPECT_EQ(l->keyCount, 11);
    EXPECT_EQ(l->keys, TreeKeys);
    if (l->next) {
      // The list is linked both ways, and a wrong back link would not show in the texts.
      EXPECT_EQ(l->next->prev, l);
    }
  }
  // Article 2 is both marked and read and takes the marked colour, 2.
  EXPECT_EQ(fg, (std::vector<uint8_t>{11, 2, 14, 15}));
  EXPECT_EQ(lines->data, b.at(1));
  EXPECT_EQ(lines->next->data, b.at(2));
  // The builder uses this flag while it works; left set, it would be stale for the next build.
  for (auto& a : b.records.articles()) EXPECT_FALSE(a->flags & ArticleInTree);
  FreeTreeLines(lines);
}

TEST_F(TreeLinesTest, OneArticleGivesOneLine) {
  TestBoard b({{7, -1, "w", "only"}});
  int n = 0;
  EXPECT_EQ(Build(b, &n), (std::vector<std::string>{"0007" + W("w") + "only"}));
  EXPECT_EQ(n, 1);
}

TEST_F(TreeLinesTest, ThreeAnswersToOneArticleShareTheirColumn) {
  TestBoard b({{10, -1, "r", "root"}, {11, 10, "a"}, {12, 10, "b"}, {13, 10, "c"}});
  EXPECT_EQ(Build(b), (std::vector<std::string>{
                          "0010" + W("r") + "root",
                          "┣0011" + W("a"),
                          "┣0012" + W("b"),
                          "┗0013" + W("c"),
                      }));
}

TEST_F(TreeLinesTest, LateAnswerDrawsBarsThroughTheDeeperLinesBetween) {
  // 5 answers 1 after the deep branch 2-3-4; 8 answers 3 after 6 and 7 below 4's level.
  TestBoard b({{1, -1, "a", "t"},
               {2, 1, "b"},
               {3, 2, "c"},
               {4, 3, "d"},
               {5, 1, "e"},
               {6, 4, "f"},
               {7, 6, "g"},
               {8, 3, "h"}});
  // Article 3 is the last answer to 2, so the column under its branch stays blank, while the next
  // column carries a bar from 4 down to its late sibling 8, through 6 and 7.
  EXPECT_EQ(Build(b), (std::vector<std::string>{
                          "0001" + W("a") + "t",
                          "┣0002" + W("b"),
                          "┃┗0003" + W("c"),
                          "┃  ┣0004" + W("d"),
                          "┃  ┃┗0006" + W("f"),
                          "┃  ┃  ┗0007" + W("g"),
                          "┃  ┗0008" + W("h"),
                          "┗0005" + W("e"),
                      }));
}

TEST_F(TreeLinesTest, BarPastTheEndOfAShortLineIsStillDrawn) {
  // A resume brought back the root flag of 15 from a run in which 14 was missing, so a root line
  // of 24 bytes stands inside the thread, above the column of 14's branch (24). 16 answers 13,
  // as 14 does: the bar between them falls past the end of 15's line.
  std::vector<Art> arts{{1, -1, "w1", "root"}};
  for (int n = 2; n <= 14; ++n) arts.push_back({n, n - 1, "w"});
  arts.push_back({15, 14, "w15", ""});
  arts.push_back({16, 13, "w16"});
  TestBoard b(arts);
  // Article 15 keeps its parent 14 here, so only the flag makes it a root line.
  b.at(15)->flags |= ArticleRoot;
  std::vector<std::string> t = Build(b);
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(t[13], std::string(24, ' ') + "┣0014" + W("w"));
  // The number and the bracketed writer fill 4 + 20 = 24 bytes, so the bar at offset 24 has to
  // lengthen the line.
  EXPECT_EQ(t[14], "0015" + W("w15") + "┃");
  EXPECT_EQ(t[15], std::string(24, ' ') + "┗0016" + W("w16"));
}

TEST_F(TreeLinesTest, RootsFollowNumberOrderAndAnswersToMissingArticlesAreRoots) {
  // 20 answers 25, which comes later: both are roots; 30 answers 99, which is not on the board.
  TestBoard b({{20, 25, "a", "early"}, {25, -1, "b", "late"}, {26, 25, "c"}, {30, 99, "d", "orphan"}});
  EXPECT_EQ(Build(b), (std::vector<std::string>{
                          "0020" + W("a") + "early",
                          "0025" + W("b") + "late",
                          "┗0026" + W("c"),
                          "0030" + W("d") + "orphan",
                      }));
}

TEST_F(TreeLinesTest, StaleTreeMarksAreClearedBeforeAndAfter) {
  TestBoard b({{1, -1}, {2, 1}, {3, -1}});
  // All three articles start out marked as placed; a builder that trusted the marks would leave
  // them out.
  for (auto& a : b.records.articles()) a->flags |= ArticleInTree;
  int n = 0;
  EXPECT_EQ(Build(b, &n).size(), 3u);
  for (auto& a : b.records.articles()) EXPECT_EQ(a->flags & ArticleInTree, 0);
}

TEST_F(TreeLinesTest, WriterHandlesAreCutOrPaddedToSixteenBytes) {
  // The handle field is 16 bytes whatever comes in, and a two-byte character is never halved:
  // fifteen letters and あ make 17 bytes, so byte 16 becomes a blank.
  struct Case {
    std::string writer, shown;
  } cases[] = {
      {"abcdefghijklmnop", "abcdefghijklmnop"},      // exactly 16: unpadded
      {"abcdefghijklmnopqrs", "abcdefghijklmnop"},   // longer: cut at 16
      {"abc", "abc             "},                   // shorter: padded
      {"abcdefghijklmnoあい", "abcdefghijklmno "},   // 16th byte starts a character: blank
      {"あいうえおかきくけこ", "あいうえおかきく"},  // double-byte, cut on a boundary
      {"", std::string(16, ' ')},
      {"HANAKO\r\n", "HANAKO          "},  // a line end read with the handle
      {"ab\bc\ad", "ab\bc\ad          "},  // kept: the menu shows them as pictures
  };
  for (const Case& c : cases) {
    TestBoard b({{1, -1, c.writer, "t"}});
    std::vector<std::string> t = Build(b);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], "0001【" + c.shown + "】t") << c.writer;
    // The closing bracket sits at offset 22 in each case, which keeps the titles in one column.
    EXPECT_EQ(t[0].substr(4 + 2 + 16, 2), "】") << c.writer;
  }
}

TEST_F(TreeLinesTest, TitlesStopAtALineBreakAndAtTheRoom) {
  // 54 bytes of title fit on an 80-column screen.
  std::string long54(54, 'x');
  struct Case {
    std::string title, shown;
  } cases[] = {
      {"before\r\nafter", "before"},
      {"before\nafter", "before"},
      {long54 + "yz", long54},
      {std::string(53, 'x') + "あ", std::string(53, 'x') + " "},  // no room for the character
      {"ab\x82", "ab "},                                          // a lead byte alone
      {"a\bb\ac", "a\bb\ac"},
      {"日本語の題", "日本語の題"},
  };
  for (const Case& c : cases) {
    TestBoard b({{1, -1, "w", c.title}});
    std::vector<std::string> t = Build(b);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0], "0001" + W("w") + c.shown);
    // Number, writer and title come to 4 + 20 + 54 = 78 bytes at most, two less than the row.
    EXPECT_LE(t[0].size(), 78u);
  }
}

TEST_F(TreeLinesTest, FiveDigitNumbersPushTheLineOneByteRight) {
  TestBoard b({{12345, -1, "sender", "mail"}, {12346, 12345, "other"}}, MailBoardName, BoardMail);
  // Four digits are a minimum width: a longer number is written in full and moves the writer one
  // byte right.
  EXPECT_EQ(Build(b), (std::vector<std::string>{
                          "12345" + W("sender") + "mail",
                          "┗12346" + W("other"),
                      }));
}

TEST_F(TreeLinesTest, ResponseAndWriteKeysFollowTheBoard) {
  TestBoard mail({{3, -1, "m", "t"}}, MailBoardName, BoardMail);
  TestBoard plain({{3, -1, "m", "t"}});
  auto keysOf = [this](TestBoard& b) {
    int n = 0;
    MenuLine* lines = BuildTreeLines(&rc, b.bcb.firstArticle, &n);
    EXPECT_NE(lines, nullptr);
    // The table is read before the lines are freed and used afterwards, which works because the
    // lines only point to a shared table.
    const MenuKey* keys = lines ? lines->keys : nullptr;
    FreeTreeLines(lines);
    return keys;
  };
  const MenuKey* mailKeys = keysOf(mail);
  EXPECT_EQ(mailKeys, MailTreeKeys);
  EXPECT_EQ(mailKeys[5].key, 'R');
  EXPECT_EQ(mailKeys[6].key, 'W');
  EXPECT_EQ(mailKeys[5].action, &ReaderAction<WriteMailReply>);
  EXPECT_EQ(mailKeys[6].action, &ReaderAction<WriteMailReply>);
  const MenuKey* plainKeys = keysOf(plain);
  EXPECT_EQ(plainKeys, TreeKeys);
  EXPECT_EQ(plainKeys[5].action, &ReaderAction<WriteNewArticle>);
  EXPECT_EQ(plainKeys[6].action, &ReaderAction<WriteNewArticle>);
  // Both tables have the same keys in the same order; they differ in the actions of R and W alone.
  const uint8_t keys[11] = {KeyEsc, 'Q', 'B', 'C', 'M', 'R', 'W', 'X', '5', KeyEnter, '/'};
  for (const MenuKey* table : {mailKeys, plainKeys}) {
    for (int i = 0; i < 11; ++i) EXPECT_EQ(table[i].key, keys[i]) << i;
    EXPECT_EQ(table[0].action, nullptr);
    EXPECT_EQ(table[1].action, nullptr);
    EXPECT_EQ(table[3].action, &ReaderAction<ClearTreeReadFlags>);
    EXPECT_EQ(table[4].action, &ReaderAction<ClearTreeMarks>);
  }
}

TEST_F(TreeLinesTest, ColourRule) {
  // The marked colour wins over read, and read over attention. Root and printed flags do not
  // change the colour.
  EXPECT_EQ(ArticleColorForFlags(0), 15);
  EXPECT_EQ(ArticleColorForFlags(ArticleAttention), 14);
  EXPECT_EQ(ArticleColorForFlags(ArticleRead), 11);
  EXPECT_EQ(ArticleColorForFlags(ArticleRead | ArticleAttention), 11);
  EXPECT_EQ(ArticleColorForFlags(ArticleMarked), 2);
  EXPECT_EQ(ArticleColorForFlags(ArticleMarked | ArticleRead | ArticleAttention), 2);
  EXPECT_EQ(ArticleColorForFlags(ArticleRoot | ArticlePrinted), 15);
}

TEST_F(TreeLinesTest, ScreenUnderTheProgressPaneComesBack) {
  con::window(1, 1, 80, 25);
  con::textattr(0x17);
  // Each row gets its own letter, so a pane area put back one row off would be noticed.
  for (int y = 1; y <= 25; ++y) {
    con::gotoxy(1, y);
    con::cputs(std::string(80, static_cast<char>('A' + y % 26)).c_str());
  }
  std::vector<std::string> before = Screen(25);
  // Sampled with the text, because letters put back in the wrong colour would pass a comparison of
  // text alone.
  uint8_t attr = hl::attrAt(40, 12);
  TestBoard b({{1, -1}, {2, 1}, {3, -1}});
  Build(b);
  EXPECT_EQ(Screen(25), before);
  EXPECT_EQ(hl::attrAt(40, 12), attr);
}

// With memory running out at any point, BuildTreeLines gives nothing, leaves no tree marks and puts
// back the screen under its pane. On a tall screen the error pane (rows 10 to 12) does not cover
// the progress pane (rows 19 to 21), which is seen under it.
TEST_F(TreeLinesTest, OutOfMemoryAtAnyPointGivesNothingAndRestoresTheScreen) {
  Start(80, 40);
  TestBoard b({{1, -1}, {2, 1}, {3, 2}, {4, -1}});
  bool linePane = false, textPane = false;
  // Each round lets one more allocation through, so the failure moves step by step through the
  // build until the tree is complete. Sixty rounds is the limit; reaching it fails the test.
  for (long budget = 0; budget < 60; ++budget) {
    std::vector<std::string> before = Screen(40);
    std::string seen;
    std::string progressRow;
    // Called when the error pane waits for a key. It keeps what is on the screen, including the
    // progress row under the pane, and then closes the pane.
    hl::onEmpty([&] {
      for (auto& r : Screen(40)) seen += r + "\n";
      progressRow = hl::rowText(20);
      hl::pushKey(KeyEsc);
    });
    mem::FailAfter(budget);
    int n = -1;
    MenuLine* lines = BuildTreeLines(&rc, b.bcb.firstArticle, &n);
    mem::FailAfter(-1);
    // The handler refers to strings of this round, so it must be gone before they are.
    hl::onEmpty(nullptr);
    if (lines) {
      EXPECT_EQ(n, 4);
      EXPECT_EQ(Texts(lines).size(), 4u);
      FreeTreeLines(lines);
      // A finished tree counts only if both kinds of failure, for a line record and for its text,
      // were reported in earlier rounds.
      EXPECT_TRUE(linePane) << "a line record that cannot be had is reported";
      EXPECT_TRUE(textPane) << "a line text that cannot be had is reported";
      return;
    }
    for (auto& a : b.records.articles()) EXPECT_EQ(a->flags & ArticleInTree, 0) << budget;
    std::vector<std::string> after = Screen(40);
    // Rows 10 to 12 belong to the error pane and are left out; the progress pane lies within the
    // rows compared.
    for (int y = 13; y <= 40; ++y) EXPECT_EQ(after[y - 1], before[y - 1]) << budget << " row " << y;
    bool thisLine = seen.find("メモリー不足（メニュー作成）") != std::string::npos;
    bool thisText = seen.find("メモリー不足（アーティクルツリー作成）") != std::string::npos;
    if (thisLine || thisText) {
      EXPECT_EQ(progressRow.substr(21, 34), "ツリー作成中…  アーティクル番号：") << progressRow;
    }
    linePane |= thisLine;
    textPane |= thisText;
    // What an unframed pane left on rows 10 to 12 is painted over before the next round.
    con::window(1, 1, 80, 40);
    con::clrscr();
  }
  FAIL() << "the tree was never built";
}

TEST_F(TreeLinesTest, ThreadsDeeperThanTheScreenLeaveOutTheirLeftLevels) {
  // 45 levels: indentation would run past the 80 columns. A line that would not fit leaves out
  // the levels at its left, says how many ("<n>"), and keeps its nearest branches, number and
  // writer within the row; no pane. A late answer to the root draws its bar where it shows.
  std::vector<Art> arts{{1, -1, "w", "deep"}};
  for (int n = 2; n <= 45; ++n) arts.push_back({n, n - 1, "w"});
  arts.push_back({46, 1, "w"});
  TestBoard b(arts);
  int panes = 0;
  hl::onEmpty([&] {
    ++panes;
    hl::pushKey(KeyEsc);
  });
  std::vector<std::string> t = Build(b);
  ASSERT_EQ(t.size(), 46u);
  EXPECT_EQ(panes, 0);
  const std::string bar = "┃";
  int compact = 0;
  for (int n = 2; n <= 45; ++n) {
    SCOPED_TRACE(n);
    const std::string& line = t[n - 1];
    char num[8];
    std::snprintf(num, sizeof num, "%04d", n);
    EXPECT_LE(line.size(), 78u);
    EXPECT_EQ(line.substr(line.size() - W("w").size()), W("w"));
    // The branch column when no level is left out: 0 for article 2, 52 for article 28, 86 for
    // article 45. Branch, number and writer take 26 bytes more, so article 28 just fits in 78
    // bytes and article 29 is the first that cannot.
    size_t col = static_cast<size_t>(2 * (n - 1) - 2);
    int left = 0;
    std::string rest = line;
    if (line[0] == '<') {
      ++compact;
      size_t close = line.find('>');
      ASSERT_NE(close, std::string::npos);
      left = std::stoi(line.substr(1, close - 1));
      rest = line.substr(close + 1);
      ASSERT_GE(col, static_cast<size_t>(2 * left));
      // Each level left out moves the branch two columns left. Article 45 has to lose at least 19:
      // its column goes from 86 to 48, and 4 bytes of "<19>" + 48 + 26 make 78.
      col -= static_cast<size_t>(2 * left);
    } else if (n > 2) {
      EXPECT_EQ(line.substr(0, 2), bar);  // the root's late answer
    }
    ASSERT_GE(rest.size(), col + 6);
    // Article 2 is the only one in the chain with a later sibling, 46.
    EXPECT_EQ(rest.substr(col, 2), n == 2 ? "┣" : "┗");
    EXPECT_EQ(rest.substr(col + 2, 4), num);
    // The other levels shown before the branch are blanks (no sibling follows them).
    for (size_t c = left ? 0 : 2; c < col; c += 2) EXPECT_EQ(rest.substr(c, 2), "  ") << c;
  }
  EXPECT_GT(compact, 0);
  EXPECT_EQ(t[45], "┗0046" + W("w"));
}

TEST_F(TreeLinesTest, AThreadOfThousandsOfLevelsKeepsEveryLineInTheRow) {
  std::vector<Art> arts{{1, -1, "w", "deep"}};
  for (int n = 2; n <= 9900; ++n) arts.push_back({n, n - 1, "w"});
  TestBoard b(arts);
  int panes = 0;
  hl::onEmpty([&] {
    ++panes;
    hl::pushKey(KeyEsc);
  });
  std::vector<std::string> t = Build(b);
  ASSERT_EQ(t.size(), 9900u);
  EXPECT_EQ(panes, 0);
  for (const std::string& line : t) ASSERT_LE(line.size(), 78u) << line;
  // 9,899 levels of answers: the deepest line leaves out all but the last few.
  const std::string& last = t.back();
  ASSERT_EQ(last[0], '<');
  int left = std::stoi(last.substr(1));
  // The full branch column would be 19796. With "<n>" now six bytes and 26 for branch, number and
  // writer, 46 columns remain, so at least 9875 levels must go.
  EXPECT_GT(left, 9800);
  EXPECT_LT(left, 9899);
  EXPECT_NE(last.find("┗9900" + W("w")), std::string::npos);
}

TEST_F(TreeLinesTest, NoArticlesGivesNoLines) {
  int n = -1;
  EXPECT_EQ(BuildTreeLines(&rc, nullptr, &n), nullptr);
  // The count is set to 0 even when there is nothing to build, so a caller need not preset it.
  EXPECT_EQ(n, 0);
  FreeTreeLines(nullptr);
}

// --- FormatWriterTitle on its own: the room it needs ---

class WriterTitleTest : public TreeTest {
 protected:
  std::string pane;
  void SetUp() override {
    TreeTest::SetUp();
    // A room error waits for a key. The handler notes the middle row of the pane, where the
    // message stands, and closes it.
    hl::onEmpty([this] {
      pane = hl::rowText(11);
      hl::pushKey(KeyEsc);
    });
  }
};

TEST_F(WriterTitleTest, RoomErrorsLeaveTheLineShort) {
  Article a;
  std::string texts;
  SetTexts(&a, "writer", "A title", &texts);
  // Two bytes of the room stay unused. The opening bracket needs 2 + 2 = 4, the whole writer part
  // 20 + 2 = 22, and a room of 25 leaves three bytes of title. With response set the title is left
  // out, even at 76.
  struct Case {
    int room, response, result;
    std::string text, message;
  } cases[] = {
      {3, 0, -1, "", "メモリー不足です。（【の設定）"},
      {4, 0, -1, "【", "メモリー不足です(Writer)"},
      {21, 1, -1, "【", "メモリー不足です(Writer)"},
      {22, 1, 0, W("writer"), ""},
      {22, 0, 0, W("writer"), ""},
      {25, 0, 0, W("writer") + "A t", ""},
      {76, 1, 0, W("writer"), ""},
      {76, 0, 0, W("writer") + "A title", ""},
  };
  for (const Case& c : cases) {
    // A case without an error shows no pane, so the text of an earlier case would otherwise still
    // be here.
    pane.clear();
    char dest[128];
    // Filled with a letter so that a missing end of string cannot pass for an empty or short text.
    std::memset(dest, 'Z', sizeof dest);
    EXPECT_EQ(FormatWriterTitle(&rc, &a, dest, c.room, c.response), c.result) << c.room;
    EXPECT_EQ(std::string(dest), c.text) << c.room;
    EXPECT_LE(std::strlen(dest) + 2, static_cast<size_t>(c.room)) << c.room;
    if (c.message.empty()) {
      EXPECT_EQ(pane, "") << c.room;
    } else {
      EXPECT_NE(pane.find(c.message), std::string::npos) << c.room << ": " << pane;
    }
  }
}

// --- the two list actions ---

class TreeActionTest : public OpenTreeTest {
 protected:
  // Opens the tree with a start index and a shown row that differ from what the actions write, so
  // that a reset can be told from a value never touched.
  void Open(TestBoard& b) {
    OpenTreeTest::Open(b);
    md.kind = MenuKind::ThreadTree;
    md.startIndex = 3;
    md.shownRow = 2;
  }
};

TEST_F(TreeActionTest, ClearReadFlagsClearsReadAndMarksAndRecolours) {
  TestBoard b({{1, -1, "a", "t", ArticleRead | ArticleAttention | ArticlePrinted},
               {2, 1, "b", "", ArticleMarked | ArticleRead},
               {3, -1, "c", "t", ArticleRead},
               {4, -1, "d", "t"}},
              "#01 テスト", BoardMarked);
  Open(b);
  EXPECT_EQ(ClearTreeReadFlags(&rc), 0);
  // Only the read and marked bits go. Attention was hidden under the read colour and now shows, so
  // article 1 turns from 11 to 14.
  EXPECT_EQ(b.at(1)->flags, ArticleRoot | ArticleAttention | ArticlePrinted);
  EXPECT_EQ(b.at(2)->flags, 0);
  EXPECT_EQ(b.at(3)->flags, ArticleRoot);
  std::vector<uint8_t> fg;
  for (MenuLine* l = lines; l; l = l->next) fg.push_back(l->fg);
  EXPECT_EQ(fg, (std::vector<uint8_t>{14, 15, 15, 15}));
  EXPECT_EQ(md.startIndex, 0);
  EXPECT_EQ(md.shownRow, 2) << "without -ns the refresh repaints anyway";
}

TEST_F(TreeActionTest, ClearMarksKeepsReadFlagsAndUnmarksTheBoard) {
  TestBoard b({{1, -1, "a", "t", ArticleRead | ArticleMarked},
               {2, 1, "b", "", ArticleMarked},
               {3, -1, "c", "t", ArticleRead}},
              "#01 テスト", BoardMarked);
  // The flag is the one difference in setup that matters for shownRow: set, the action writes -1
  // there; clear, it leaves the row alone, as the test before shows.
  rc.flags |= FlagNoNextBoard;
  Open(b);
  EXPECT_EQ(ClearTreeMarks(&rc), 0);
  EXPECT_EQ(b.at(1)->flags & (ArticleRead | ArticleMarked), ArticleRead);
  EXPECT_EQ(b.at(2)->flags & (ArticleRead | ArticleMarked), 0);
  // Once no article is marked, the board must not go on showing as marked either.
  EXPECT_EQ(b.bcb.flags & BoardMarked, 0);
  std::vector<uint8_t> fg;
  for (MenuLine* l = lines; l; l = l->next) fg.push_back(l->fg);
  // Articles 1 and 3 are still read and show 11; article 2 had only its mark and falls back to 15.
  EXPECT_EQ(fg, (std::vector<uint8_t>{11, 15, 11}));
  EXPECT_EQ(md.startIndex, 0);
  EXPECT_EQ(md.shownRow, -1) << "with -ns the line under the cursor is repainted";
}

}  // namespace
