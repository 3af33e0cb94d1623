// The virtual screen and the headless back-end, as every screen of the reader uses them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/text.h"
#include "screen/console.h"
#include "screen/headless.h"

namespace hl = con::headless;

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override { hl::start(80, 25); }
  void TearDown() override { hl::stop(); }
  static std::string blanks(size_t n) { return std::string(n, ' '); }
};

TEST_F(Console, WindowMakesPositionsRelativeAndHomesTheCursor) {
  con::window(10, 5, 20, 8);
  EXPECT_EQ(hl::cursorX(), 10);
  EXPECT_EQ(hl::cursorY(), 5);
  con::gotoxy(3, 2);
  EXPECT_EQ(hl::cursorX(), 12);
  EXPECT_EQ(hl::cursorY(), 6);
  EXPECT_EQ(con::wherex(), 3);
  EXPECT_EQ(con::wherey(), 2);
  con::cputs("ab");
  EXPECT_EQ(hl::rowText(6, 12, 13), "ab");
  // Outside the window gotoxy does nothing.
  con::gotoxy(12, 1);
  con::gotoxy(1, 5);
  con::gotoxy(0, 1);
  EXPECT_EQ(con::wherex(), 5);
  EXPECT_EQ(con::wherey(), 2);
}

TEST_F(Console, InvalidWindowIsIgnored) {
  con::window(5, 5, 10, 10);
  for (auto w : std::vector<std::vector<int>>{
           {0, 1, 10, 10}, {1, 1, 81, 25}, {1, 1, 80, 26}, {10, 1, 9, 5}, {1, 6, 5, 5}}) {
    con::window(w[0], w[1], w[2], w[3]);
    con::TextInfo ti;
    con::gettextinfo(&ti);
    EXPECT_EQ(ti.winleft, 5);
    EXPECT_EQ(ti.wintop, 5);
    EXPECT_EQ(ti.winright, 10);
    EXPECT_EQ(ti.winbottom, 10);
  }
}

TEST_F(Console, DoubleByteCharacterFillsTwoCells) {
  con::gotoxy(1, 1);
  con::cputs("A漢ｶ字B");
  std::string want = std::string("A") + "漢" + "ｶ" + "字" + "B";
  EXPECT_EQ(hl::rowText(1, 1, 7), want);
  EXPECT_EQ(hl::cursorX(), 8);  // 1 + 2 + 1 + 2 + 1 cells
  EXPECT_EQ(hl::charAt(2, 1), 0x8A);
  EXPECT_EQ(hl::charAt(3, 1), 0xBF);
}

// Writing over the first byte of a double-byte character leaves its second byte as a blank, not
// as a character of its own; a byte that only looks like a first byte is left alone.
TEST_F(Console, WritingOverAFirstByteBlanksTheSecond) {
  struct Case {
    const char* row;
    int at;
    const char* over;
    const char* want;
  } cases[] = {
      {"漢字テスト", 3, "x", "漢x テスト"},
      {"漢字テスト", 2, "x",
       "\x8Ax\x8E\x9A\x83\x65\x83\x58\x83\x67"},  // a trail written over: its lead stays
      {"亜A", 2, "x", "\x88xA"},       // 亜 is 88 9F: the 9F is a second byte, 'A' is not its pair
      {"ab漢", 3, "\x01", "ab\x01 "},  // a frame piece
      {"漢字", 1, "字", "字字"},       // a character over a character
  };
  for (const Case& c : cases) {
    hl::start(80, 25);
    con::gotoxy(1, 5);
    con::cputs(c.row);
    con::gotoxy(c.at, 5);
    con::cputs(c.over);
    std::string want = c.want;
    EXPECT_EQ(hl::rowText(5, 1, static_cast<int>(want.size())), want) << c.row << " at " << c.at;
  }
  // Clearing to the end of a window whose right edge cuts a character.
  hl::start(80, 25);
  con::gotoxy(1, 2);
  con::cputs("漢字");
  con::window(1, 1, 3, 5);
  con::gotoxy(1, 2);
  con::clreol();
  con::window(1, 1, 80, 25);
  EXPECT_EQ(hl::rowText(2, 1, 4), "    ");
}

TEST_F(Console, WritingPastTheWindowWrapsAndScrollsIt) {
  con::window(1, 3, 80, 5);  // full width, three rows
  con::textattr(0x1E);
  con::cputs("first");
  con::gotoxy(1, 2);
  con::cputs("second");
  con::gotoxy(78, 3);
  con::cputs("xyzw");  // x y z fill the last row, the wrap scrolls, w starts the new last row
  EXPECT_EQ(hl::rowText(3, 1, 6), "second");
  EXPECT_EQ(hl::rowText(4, 78, 80), "xyz");
  EXPECT_EQ(hl::rowText(5, 1, 2), "w ");
  EXPECT_EQ(hl::attrAt(2, 5), 0x1E);      // the row that came in has the current attribute
  EXPECT_EQ(hl::rowText(2), blanks(80));  // rows outside the window never move
  EXPECT_EQ(hl::rowText(6), blanks(80));
}

TEST_F(Console, BottomRightCellWithScrollOffStaysPut) {
  con::gotoxy(1, 25);
  con::cputs("bottom");
  con::setwscroll(false);
  con::gotoxy(80, 25);
  con::cputs("Z");
  con::setwscroll(true);
  EXPECT_EQ(hl::charAt(80, 25), 'Z');
  EXPECT_EQ(hl::rowText(25, 1, 6), "bottom");
  EXPECT_EQ(hl::rowText(24), blanks(80));
  // With scrolling on the same write moves the screen up.
  con::gotoxy(80, 25);
  con::cputs("Y");
  EXPECT_EQ(hl::charAt(80, 24), 'Y');
  EXPECT_EQ(hl::rowText(24, 1, 6), "bottom");
  EXPECT_EQ(hl::rowText(25), blanks(80));
}

TEST_F(Console, DoubleByteCharacterNeverSplitsAtTheRightEdge) {
  con::window(1, 1, 10, 3);
  con::gotoxy(10, 1);
  con::cputs("漢");
  EXPECT_EQ(hl::charAt(10, 1), ' ');
  EXPECT_EQ(hl::rowText(2, 1, 2), "漢");
}

TEST_F(Console, ControlBytesMoveTheCursorOthersAreCellContent) {
  con::gotoxy(5, 2);
  con::cputs("ab\rc\nd\x1b\x01");
  EXPECT_EQ(hl::rowText(2, 1, 6), "c   ab");
  EXPECT_EQ(hl::rowText(3, 1, 5), " d\x1b\x01 ");  // LF keeps the column, as the DOS console did
  con::putch('\b');
  con::putch('X');
  EXPECT_EQ(hl::charAt(4, 3), 'X');
}

TEST_F(Console, LogTextKeepsItsControlBytesAsCells) {
  con::gotoxy(5, 2);
  con::cputsText("ab\rc\bd\a\ne");
  EXPECT_EQ(hl::rowText(2, 5, 14), "ab\rc\bd\a\ne ");
  EXPECT_EQ(con::wherex(), 14);
  EXPECT_EQ(con::wherey(), 2);
}

TEST_F(Console, ClreolAndClrscrUseTheAttributeAndStayInTheWindow) {
  con::gotoxy(1, 4);
  con::cputs(std::string(80, '#').c_str());
  con::window(11, 3, 20, 6);
  con::textattr(0x30);
  con::gotoxy(5, 2);
  con::clreol();
  EXPECT_EQ(hl::rowText(4), std::string(14, '#') + blanks(6) + std::string(60, '#'));
  EXPECT_EQ(hl::attrAt(15, 4), 0x30);
  EXPECT_EQ(hl::attrAt(21, 4), 7);
  EXPECT_EQ(con::wherex(), 5);
  con::clrscr();
  EXPECT_EQ(hl::rowText(4), std::string(10, '#') + blanks(10) + std::string(60, '#'));
  EXPECT_EQ(hl::attrAt(11, 3), 0x30);
  EXPECT_EQ(hl::attrAt(11, 7), 7);
  EXPECT_EQ(con::wherex(), 1);
  EXPECT_EQ(con::wherey(), 1);
}

TEST_F(Console, InslineAndDellineShiftOnlyTheWindow) {
  for (int y = 1; y <= 6; ++y) {
    con::gotoxy(1, y);
    con::cputs(text::Format("row%d-abcdefgh", y).c_str());
  }
  con::window(2, 2, 5, 5);
  con::gotoxy(1, 2);  // absolute row 3
  con::delline();
  EXPECT_EQ(hl::rowText(2, 1, 8), "row2-abc");
  EXPECT_EQ(hl::rowText(3, 1, 8), "row4-abc");
  EXPECT_EQ(hl::rowText(4, 1, 8), "row5-abc");
  EXPECT_EQ(hl::rowText(5, 1, 8), "r    abc");
  EXPECT_EQ(hl::rowText(6, 1, 8), "row6-abc");
  con::gotoxy(1, 1);
  con::insline();
  EXPECT_EQ(hl::rowText(2, 1, 8), "r    abc");
  EXPECT_EQ(hl::rowText(3, 1, 8), "row2-abc");
  EXPECT_EQ(hl::rowText(5, 1, 8), "row5-abc");
  EXPECT_EQ(con::wherey(), 1);
}

TEST_F(Console, GettextAndPuttextCopyCharAndAttributePairs) {
  con::gotoxy(3, 2);
  con::textattr(0x1F);
  con::cputs("AB");
  con::gotoxy(3, 3);
  con::textattr(0x4E);
  con::cputs("漢");
  uint8_t cells[2 * 2 * 2];
  ASSERT_EQ(con::gettext(3, 2, 4, 3, cells), 1);
  std::vector<uint8_t> got(cells, cells + 8);
  EXPECT_EQ(got, (std::vector<uint8_t>{'A', 0x1F, 'B', 0x1F, 0x8A, 0x4E, 0xBF, 0x4E}));
  ASSERT_EQ(con::puttext(71, 20, 72, 21, cells), 1);
  EXPECT_EQ(hl::rowText(20, 71, 72), "AB");
  EXPECT_EQ(hl::rowText(21, 71, 72), "漢");
  EXPECT_EQ(hl::attrAt(72, 21), 0x4E);
  // Off the screen: nothing copied, nothing written.
  EXPECT_EQ(con::gettext(80, 1, 81, 1, cells), 0);
  EXPECT_EQ(con::gettext(1, 25, 1, 26, cells), 0);
  EXPECT_EQ(con::gettext(0, 1, 1, 1, cells), 0);
  EXPECT_EQ(con::puttext(5, 5, 4, 5, cells), 0);
  EXPECT_EQ(con::puttext(79, 25, 80, 26, cells), 0);
  EXPECT_EQ(hl::rowText(25), blanks(80));
}

TEST_F(Console, PuttextIgnoresTheWindowAndTheAttribute) {
  con::window(1, 1, 5, 5);
  con::textattr(0x70);
  uint8_t cells[] = {'x', 0x0C};
  ASSERT_EQ(con::puttext(40, 20, 40, 20, cells), 1);
  EXPECT_EQ(hl::charAt(40, 20), 'x');
  EXPECT_EQ(hl::attrAt(40, 20), 0x0C);
}

TEST_F(Console, TextInfoReportsWindowScreenAndAttributes) {
  hl::start(100, 30);
  con::window(3, 4, 50, 20);
  con::gotoxy(7, 2);
  con::textattr(0x30);
  con::TextInfo ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 3);
  EXPECT_EQ(ti.wintop, 4);
  EXPECT_EQ(ti.winright, 50);
  EXPECT_EQ(ti.winbottom, 20);
  EXPECT_EQ(ti.screenwidth, 100);
  EXPECT_EQ(ti.screenheight, 30);
  EXPECT_EQ(ti.attribute, 0x30);
  EXPECT_EQ(ti.normattr, 7);
  EXPECT_EQ(ti.curx, 7);
  EXPECT_EQ(ti.cury, 2);
  con::normvideo();
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.attribute, 7);
}

TEST_F(Console, CursorShapes) {
  for (int s : {0, 1, 2, 3}) {
    con::_setcursortype(s);
    EXPECT_EQ(hl::cursorShape(), s);
  }
  con::_setcursortype(7);  // not a shape: ignored
  EXPECT_EQ(hl::cursorShape(), 3);
}

TEST_F(Console, PrintScrollsTheWholeScreenWhateverTheWindow) {
  con::gotoxy(1, 1);
  con::cputs("top line");
  con::window(10, 10, 20, 12);
  con::gotoxy(1, 1);
  // The DOS output starts at the cursor, ignores the window and breaks lines with CR LF.
  con::print("hello\nworld");
  EXPECT_EQ(hl::rowText(10, 10, 14), "hello");
  EXPECT_EQ(hl::rowText(11, 1, 5), "world");
  con::window(1, 1, 80, 25);
  con::gotoxy(1, 25);
  con::print("last\n");
  EXPECT_EQ(hl::rowText(24, 1, 4), "last");
  EXPECT_EQ(hl::rowText(25), blanks(80));
  EXPECT_EQ(hl::rowText(1), blanks(80));  // "top line" scrolled away
  EXPECT_EQ(hl::rowText(9, 10, 14), "hello");
  EXPECT_EQ(hl::cursorY(), 25);
  EXPECT_EQ(hl::cursorX(), 1);
  con::print("%d\tx");  // format characters are text; a tab goes to the next 8th column
  EXPECT_EQ(hl::rowText(25, 1, 10), "%d      x ");
}

TEST_F(Console, StartGivesAFreshScreen) {
  con::textattr(0x4F);
  con::cputs("dirty");
  con::window(2, 2, 3, 3);
  hl::start(72, 14);
  EXPECT_EQ(hl::rowText(1), blanks(72));
  EXPECT_EQ(hl::attrAt(1, 1), 7);
  con::TextInfo ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.winright, 72);
  EXPECT_EQ(ti.winbottom, 14);
  EXPECT_EQ(ti.attribute, 7);
}

// --- keys ---

TEST_F(Console, BioskeyGivesWordsShiftStateAndPeeks) {
  EXPECT_EQ(con::bioskey(1), 0);
  hl::pushKey(0x4800, true);
  hl::pushKey('a');
  EXPECT_NE(con::bioskey(1), 0);
  EXPECT_EQ(con::bioskey(1), 0x4800);  // peeking keeps the key
  EXPECT_EQ(con::bioskey(0), 0x4800);
  EXPECT_EQ(con::bioskey(2) & 3, 3);
  EXPECT_EQ(con::bioskey(0), 'a');
  EXPECT_EQ(con::bioskey(2) & 3, 0);
  EXPECT_EQ(hl::pendingKeys(), 0u);
}

TEST_F(Console, GetchGivesTheTrailByteAndExtendedKeysInTwoParts) {
  hl::pushText("漢");
  hl::pushKey(0x5300);
  EXPECT_EQ(con::bioskey(0), 0x8A);
  EXPECT_TRUE(con::kbhit());
  EXPECT_EQ(con::getch(), 0xBF);
  EXPECT_EQ(con::getch(), 0);
  EXPECT_TRUE(con::kbhit());
  EXPECT_EQ(con::getch(), 0x53);
  EXPECT_FALSE(con::kbhit());
}

TEST_F(Console, FlushDropsTypeAheadButNotKeysTypedDuringTheWait) {
  hl::pushTypeAhead('x');
  hl::pushKey('y');
  EXPECT_EQ(hl::pendingKeys(), 2u);
  con::flushkeys();
  EXPECT_EQ(con::bioskey(0), 'y');
  // A pushed key that the reader has already seen waiting is type-ahead for the next wait.
  hl::pushKey('z');
  hl::pushKey('w');
  EXPECT_TRUE(con::kbhit());
  con::flushkeys();
  EXPECT_EQ(con::bioskey(0), 'w');
}

TEST_F(Console, RunningOutOfKeysFailsAtOnce) {
  EXPECT_THROW(con::bioskey(0), hl::OutOfKeys);
  EXPECT_THROW(con::getch(), hl::OutOfKeys);
  EXPECT_THROW(con::waitkey(-1), hl::OutOfKeys);
  EXPECT_THROW(con::waitkey(1000), hl::OutOfKeys);
  // A loop that only polls ends too.
  EXPECT_THROW(
      {
        for (;;) {
          if (con::kbhit()) break;
          con::delay(10);
        }
      },
      hl::OutOfKeys);
}

TEST_F(Console, EmptyHookCanFeedKeys) {
  int calls = 0;
  hl::onEmpty([&] {
    if (++calls == 3) hl::pushKey(27);
  });
  EXPECT_FALSE(con::waitkey(500));
  EXPECT_FALSE(con::waitkey(500));
  EXPECT_EQ(hl::clock(), 1);
  EXPECT_TRUE(con::waitkey(500));
  EXPECT_EQ(con::bioskey(0), 27);
  EXPECT_EQ(calls, 3);
}

TEST_F(Console, WaitAdvancesTheClockToScheduledKeys) {
  hl::setClock(1000);
  EXPECT_EQ(con::now(), 1000);
  hl::pushKeyAt(1300, 'k');
  EXPECT_FALSE(con::waitkey(1000));  // nothing due within the second: the time passes
  EXPECT_EQ(con::now(), 1001);
  EXPECT_FALSE(con::kbhit());
  con::delay(2500);
  EXPECT_EQ(con::nowPrecise().tv_sec, 1003);
  EXPECT_EQ(con::nowPrecise().tv_nsec, 500000000L);
  EXPECT_TRUE(con::waitkey(-1));
  EXPECT_EQ(con::now(), 1300);
  EXPECT_EQ(con::bioskey(0), 'k');
  // A key scheduled in the past is there at once.
  hl::pushKeyAt(5, 'p', true);
  EXPECT_TRUE(con::kbhit());
  EXPECT_EQ(con::bioskey(0), 'p');
  EXPECT_EQ(con::bioskey(2) & 3, 3);
}

TEST_F(Console, DelayPassesTheTimeToAScheduledKey) {
  hl::pushKeyAt(2, 'q');
  int loops = 0;
  while (!con::kbhit()) {
    con::delay(100);
    ++loops;
  }
  EXPECT_EQ(loops, 20);
  EXPECT_EQ(con::getch(), 'q');
}

TEST_F(Console, BusyPollingLoopSeesTheTimePass) {
  hl::setClock(100);
  hl::pushKeyAt(400, 'k');
  while (!con::kbhit()) {
  }
  EXPECT_EQ(con::now(), 400);
  EXPECT_EQ(con::getch(), 'k');
}

TEST_F(Console, CommandsAreRecordedAndRun) {
  std::string out = testing::TempDir() + "/console_cmd_out";
  std::remove(out.c_str());
  int st = con::runCommand("echo ran > '" + out + "'; exit 3");
  ASSERT_EQ(hl::commands().size(), 1u);
  EXPECT_EQ(hl::commands()[0], "echo ran > '" + out + "'; exit 3");
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 3);
  FILE* f = fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  EXPECT_NE(fgets(buf, sizeof buf, f), nullptr);
  fclose(f);
  EXPECT_STREQ(buf, "ran\n");
  std::remove(out.c_str());
}

TEST(ConsoleNoBackend, KeysDoNotBlockWithoutABackEnd) {
  con::headless::stop();
  EXPECT_FALSE(con::active());
  EXPECT_EQ(con::bioskey(1), 0);
  EXPECT_EQ(con::bioskey(0) & 0xFF, 27);
  EXPECT_FALSE(con::waitkey(10));
}

}  // namespace
