// Saved rectangles, frames and the error and information panes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text.h"
#include "screen/panes.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

class PanesTest : public ToolkitTest {};

TEST_F(PanesTest, SaveAndRestoreARectangle) {
  FillBackground();
  Shot before = shot();
  SavedArea ws;
  ws.top = 3;
  ws.left = 5;
  ws.bottom = 6;
  ws.right = 14;
  ASSERT_EQ(SaveWindow(&rc, &ws), 0);
  EXPECT_EQ(ws.size, 10 * 4 * 2);
  ASSERT_EQ(ws.cells.size(), 80u);
  EXPECT_EQ(ws.cells[0], hl::charAt(5, 3));
  EXPECT_EQ(ws.cells[1], hl::attrAt(5, 3));
  con::clrscr();
  ASSERT_EQ(RestoreWindow(&ws), 0);
  EXPECT_TRUE(ws.cells.empty());  // the copy is released
  for (int y = 3; y <= 6; ++y) EXPECT_EQ(hl::rowText(y, 5, 14), before.rows[y - 1].substr(4, 10));
  EXPECT_EQ(hl::rowText(2, 5, 14), std::string(10, ' '));
  EXPECT_EQ(RestoreWindow(&ws), -1);  // nothing left to put back
}

// A frame whose right edge cuts a double-byte character leaves a blank after it, not half the
// character; closing the pane gives the character back whole.
TEST_F(PanesTest, AFrameOverDoubleByteTextCutsNoCharacterInHalf) {
  for (int y = 1; y <= 10; ++y) {
    con::gotoxy(1, y);
    con::cputs(y % 2 ? "漢字のタイトルです漢字のタイトルです" : "xテストの行です。テストの行です。");
  }
  Shot before = shot();
  SavedArea ws;
  ws.top = 2;
  ws.left = 4;
  ws.bottom = 8;
  ws.right = 11;  // odd rows: columns 11-12 hold one character
  ASSERT_EQ(SaveWindow(&rc, &ws), 0);
  MakeBorder(ws.top, ws.left, ws.bottom, ws.right, nullptr, nullptr);
  for (int y = 3; y <= 7; y += 2) EXPECT_EQ(hl::charAt(12, y), ' ') << y;
  EXPECT_EQ(hl::rowText(4, 12, 13), before.rows[3].substr(11, 2));  // even rows: not cut there
  EXPECT_EQ(hl::rowText(9, 1, 36), before.rows[8].substr(0, 36));
  ASSERT_EQ(RestoreWindow(&ws), 0);
  for (int y = 1; y <= 10; ++y) EXPECT_EQ(hl::rowText(y), before.rows[y - 1]) << y;
}

TEST_F(PanesTest, ARectangleOffTheScreenIsRefusedWithoutAPane) {
  SavedArea ws;
  ws.top = 20;
  ws.left = 70;
  ws.bottom = 26;
  ws.right = 81;
  EXPECT_EQ(SaveWindow(&rc, &ws), -1);
  EXPECT_TRUE(ws.cells.empty());
  SavedArea inverted;
  inverted.top = 5;
  inverted.bottom = 4;
  inverted.left = 1;
  inverted.right = 3;
  EXPECT_EQ(SaveWindow(&rc, &inverted), -1);
}

TEST_F(PanesTest, OutOfMemoryShowsTheUnframedPaneAndNoSecondOne) {
  SavedArea ws;
  ws.top = 5;
  ws.left = 6;
  ws.bottom = 7;
  ws.right = 8;
  mem::FailAfter(0);
  Shot during;
  SnapThen(&during, {' '});
  EXPECT_EQ(SaveWindow(&rc, &ws), -1);
  const std::string msg = "メモリー不足(  5,  7,  6,  8)";
  const int x = 40 - static_cast<int>(msg.size());
  EXPECT_EQ(during.rows[10 - 1].substr(x - 1, msg.size()), msg);
  EXPECT_EQ(during.rows[12 - 1].substr(0, 22), "何かキーを押して下さい");
  EXPECT_EQ(during.rows[11 - 1].substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(hl::pendingKeys(), 0u);  // one key for the one pane
}

TEST_F(PanesTest, FrameOfEvenWidthWithTitleAndFooter) {
  MakeBorder(4, 11, 8, 70, "0123456789", "abcd");
  const std::string top = hl::rowText(4, 11, 70);
  EXPECT_EQ(top.substr(0, 2), "\x01\x06");
  EXPECT_EQ(top.substr(58, 2), "\x06\x02");
  EXPECT_EQ(hl::charAt(10, 4), ' ');
  EXPECT_EQ(hl::charAt(71, 4), ' ');
  EXPECT_EQ(hl::rowText(4, 36, 45), "0123456789");  // 30 - 5 + 10 = 35, odd: one on
  EXPECT_EQ(hl::charAt(35, 4), 0x06);
  EXPECT_EQ(hl::rowText(5, 11, 70), "\x05 " + std::string(56, ' ') + " \x05");
  EXPECT_EQ(hl::rowText(8, 11, 12), "\x03\x06");
  EXPECT_EQ(hl::rowText(8, 69, 70), "\x06\x04");
  EXPECT_EQ(hl::rowText(8, 38, 41), "abcd");  // 60 / 2 - 4 / 2 + 11 - 1 = 38, even: stays
  for (int x = 11; x <= 70; ++x) EXPECT_EQ(hl::attrAt(x, 4), 3) << x;
}

TEST_F(PanesTest, FrameOfOddWidthIsOneColumnWider) {
  MakeBorder(4, 10, 6, 14, nullptr, nullptr);  // w = 5
  EXPECT_EQ(hl::rowText(4, 10, 15), "\x01\x06\x06\x06\x06\x02");
  EXPECT_EQ(hl::rowText(6, 10, 15), "\x03\x06\x06\x06\x06\x04");
}

TEST_F(PanesTest, AFrameInTheBottomRightCornerDoesNotScroll) {
  FillBackground();
  const std::string row1 = hl::rowText(1);
  MakeBorder(22, 71, 25, 80, nullptr, nullptr);
  EXPECT_EQ(hl::rowText(1), row1);
  EXPECT_EQ(hl::rowText(25, 79, 80), "\x06\x04");
}

TEST_F(PanesTest, ErrorPaneShowsTheMessageAndPutsTheRowsBack) {
  FillBackground();
  con::window(20, 15, 40, 20);
  Shot before = shot();
  Shot during;
  SnapThen(&during, {'x'});
  ErrorPane(&rc, "01234567890123456789");  // 20 bytes
  EXPECT_EQ(during.rows[11 - 1].substr(29, 24), "  01234567890123456789  ");
  EXPECT_EQ(during.attrs[11 - 1][31], 12);
  EXPECT_EQ(during.rows[12 - 1].substr(28, 22), "何かキーを押して下さい");
  EXPECT_EQ(during.attrs[12 - 1][28], 3);
  EXPECT_EQ(during.rows[10 - 1].substr(10, 2), "\x01\x06");
  EXPECT_EQ(during.rows[12 - 1].substr(10, 2), "\x03\x06");
  EXPECT_EQ(during.rows[10 - 1][9], before.rows[10 - 1][9]);  // column 10 saved, not drawn
  EXPECT_EQ(Masked(shot()), Masked(before));
  EXPECT_EQ(hl::pendingKeys(), 0u);  // the key is not passed on
  con::TextInfo ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 20);
  EXPECT_EQ(ti.wintop, 15);
}

TEST_F(PanesTest, InformPaneIsWhite) {
  Shot during;
  SnapThen(&during, {'x'});
  InformPane(&rc, "abcd");
  EXPECT_EQ(during.rows[11 - 1].substr(37, 8), "  abcd  ");
  EXPECT_EQ(during.attrs[11 - 1][39], 15);
}

TEST_F(PanesTest, ALongMessageIsCutAtACharacterBoundary) {
  std::string msg = "a";
  for (int i = 0; i < 30; ++i) msg += "あ";  // 61 bytes
  Shot during;
  SnapThen(&during, {'x'});
  ErrorPane(&rc, msg.c_str());
  const std::string cut = msg.substr(0, 55);  // 56 would split a character
  const int x = 40 - 55 / 2;
  EXPECT_EQ(during.rows[11 - 1].substr(x - 1, 57), "  " + cut);
  EXPECT_EQ(during.rows[11 - 1].substr(69, 1), "\x05");  // the frame's right edge stays whole
}

TEST_F(PanesTest, AMessageOfFiftySixBytesKeepsTheFrameWhole) {
  const std::string msg(56, 'm');
  Shot during;
  SnapThen(&during, {'x'});
  ErrorPane(&rc, msg.c_str());
  EXPECT_EQ(during.rows[11 - 1].substr(10, 60), "\x05  " + msg + "\x05");
}

// "name : why" too long for the pane loses the start of the name, never the why; the name's
// tail begins at a character. The name is the system's bytes (UTF-8 here), the pane Shift-JIS.
TEST_F(PanesTest, ANamedErrorKeepsItsWhyAndTheEndOfALongName) {
  const std::string deep = "/home/taro/documents/znb/upload/of/this/year/0118_1.#12";
  std::string kanjiName = "/", kanjiTail;
  for (int i = 0; i < 20; ++i) kanjiName += text::U8(u8"日");
  for (int i = 0; i < 12; ++i) kanjiTail += "日";
  kanjiName += "/0118_1.#12";
  struct Case {
    std::string name, why, shown;
  } cases[] = {
      {"res/0118_1.#12", "Permission denied", "res/0118_1.#12 : Permission denied"},
      {deep, "No space left on device", "...oad/of/this/year/0118_1.#12 : No space left on device"},
      // 36 bytes of the name would fit; the 36th from its end is the second byte of a 日.
      {kanjiName, "Is a directory", "..." + kanjiTail + "/0118_1.#12 : Is a directory"},
  };
  for (const Case& c : cases) {
    Shot during;
    SnapThen(&during, {'x'});
    NamedErrorPane(&rc, c.name, c.why);
    const int x = 40 - static_cast<int>(c.shown.size()) / 2;
    EXPECT_EQ(during.rows[11 - 1].substr(x + 1, c.shown.size()), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace toolkit_test
