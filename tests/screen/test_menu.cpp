// The menu engine: moving, paging, key matching, frames, row painting, display-only menus and the
// order of refresh and after-action.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/key_wait.h"
#include "screen/menu.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

const MenuKey EscQ[] = {{KeyEsc, nullptr}, {'Q', nullptr}};

class MenuTest : public ToolkitTest {
 protected:
  Menu Framed(Lines& l, int top, int left, int height, int width) {
    Menu md;
    md.kind = MenuKind::List;
    md.lineCount = l.count();
    md.top = top;
    md.left = left;
    md.height = height;
    md.width = width;
    md.firstLine = l.first();
    return md;
  }
};

TEST_F(MenuTest, PageDownTwiceInATenRowFrameOfThirtyLines) {
  Lines l(Numbered(30), EscQ, 2);
  Menu md = Framed(l, 5, 30, 10, 20);
  hl::pushKeys({KeyPgDn, KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 9);
  EXPECT_EQ(md.cursorRow, 9);
  EXPECT_EQ(md.scrollOffset, 0);

  Shot s;
  hl::pushKeys({KeyPgDn, KeyPgDn});
  SnapThen(&s, {KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 18);
  EXPECT_EQ(md.cursorRow, 9);
  EXPECT_EQ(md.scrollOffset, 9);
  for (int row = 0; row < 10; ++row) {
    char want[24];
    snprintf(want, sizeof want, "Line %02d", 9 + row);
    EXPECT_EQ(s.rows[5 - 1 + row].substr(29, 20), std::string(want) + std::string(13, ' ')) << row;
  }
  // The bar is on line 18 in the last row; the row above it is plain again.
  EXPECT_EQ(s.attrs[14 - 1][29], 0x7F);
  EXPECT_EQ(s.attrs[13 - 1][29], 0x0F);
  EXPECT_EQ(rc.lastKey, KeyEsc);
}

TEST_F(MenuTest, DownOnTheLastLineAndUpOnTheFirstDoNothing) {
  Lines l(Numbered(3), EscQ, 2);
  Menu md = Framed(l, 5, 30, 5, 20);
  Shot before, after;
  hl::pushKeys({KeyUp, '8'});
  SnapThen(&before, {KeyDown, KeyDown, KeyDown, KeyDown, '2', KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 2);
  EXPECT_EQ(before.rows[4].substr(29, 7), "Line 00");  // no line was inserted above the first
  EXPECT_EQ(before.attrs[4][29], 0x7F);

  hl::pushKeys({KeyDown, KeyDown, KeyDown, KeyDown});
  SnapThen(&after, {KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 2);
  EXPECT_EQ(after.rows[4].substr(29, 7), "Line 00");  // nothing scrolled either
  EXPECT_EQ(after.rows[6].substr(29, 7), "Line 02");
  EXPECT_EQ(after.attrs[6][29], 0x7F);
}

TEST_F(MenuTest, ShiftMovesFourLinesAndStopsAtTheEnd) {
  Lines l(Numbered(10), EscQ, 2);
  Menu md = Framed(l, 5, 30, 10, 20);
  hl::pushKey(KeyDown, true);
  hl::pushKey(KeyEsc);
  EXPECT_EQ(RunMenu(&rc, &md), 4);
  EXPECT_EQ(rc.lastKey, KeyEsc);

  // Three lines before the end, Shift+Down moves three lines.
  for (int i = 0; i < 6; ++i) hl::pushKey(KeyDown);
  hl::pushKey(KeyDown, true);
  hl::pushKey(KeyEsc);
  EXPECT_EQ(RunMenu(&rc, &md), 9);

  hl::pushKeys({KeyPgDn});
  hl::pushKey(KeyUp, true);
  hl::pushKey(KeyEsc);
  EXPECT_EQ(RunMenu(&rc, &md), 5);
}

TEST_F(MenuTest, DuringARepeatedMoveLastKeyKeepsTheKeyPressed) {
  Lines l(Numbered(10), EscQ, 2);
  Menu md = Framed(l, 5, 30, 10, 20);
  uint16_t seen = 0;
  Shot s;
  hl::pushKey(KeyDown, true);
  OnEachWait([&](int n) {
    if (n != 0) throw hl::OutOfKeys{};
    seen = rc.lastKey;
    s = shot();
    hl::pushKey(KeyEsc);
  });
  EXPECT_EQ(RunMenu(&rc, &md), 4);
  EXPECT_EQ(seen, KeyDown | KeyShifted);
  EXPECT_EQ(s.attrs[9 - 1][29], 0x7F);
  EXPECT_EQ(s.attrs[8 - 1][29], 0x0F);
}

TEST_F(MenuTest, LowerCaseLettersMatchTheirUpperCaseKey) {
  Lines l(Numbered(4), EscQ, 2);
  Menu md = Framed(l, 5, 30, 4, 20);
  for (uint16_t key : {uint16_t('q'), uint16_t('Q')}) {
    hl::pushKeys({KeyDown, key});
    EXPECT_EQ(RunMenu(&rc, &md), 1);
    EXPECT_EQ(rc.lastKey, 'Q');
    EXPECT_EQ(rc.selectedData, l.lines[1].data);
  }
}

int refreshCalls = 0;
int CountRefresh(ScreenState*) {
  ++refreshCalls;
  return 0;
}

TEST_F(MenuTest, EnterOnALineWithoutKeysDoesNothing) {
  Lines l(Numbered(3), EscQ, 2);
  l.lines[0].keyCount = 0;
  l.lines[0].keys = nullptr;
  Menu md = Framed(l, 5, 30, 3, 20);
  md.refresh = CountRefresh;
  refreshCalls = 0;
  rc.selectedData = nullptr;
  hl::pushKeys({KeyEnter, KeyEsc, 'X', KeyDown, KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 1);
  EXPECT_EQ(refreshCalls, 1);  // neither the unknown keys nor the move refreshed the list
  EXPECT_EQ(rc.selectedData, l.lines[1].data);
}

TEST_F(MenuTest, ExtendedAndShiftedKeysNeverMatchALineKey) {
  // 0x48 is 'H', the low byte of nothing: Up (0x4800) must not match a key 'H' or 0.
  const MenuKey keys[] = {{'H', nullptr}, {0, nullptr}, {KeyEnter, nullptr}};
  Lines l(Numbered(2), keys, 3);
  Menu md = Framed(l, 5, 30, 2, 20);
  hl::pushKey(KeyEnter, true);  // Shift+Enter: 0x800D
  hl::pushKeys({KeyF1, KeyHome});
  hl::pushKeyAt(hl::clock() + 1, ' ');  // dismisses nothing: no boss screen configured
  hl::pushKeyAt(hl::clock() + 2, KeyEnter);
  EXPECT_EQ(RunMenu(&rc, &md), 0);
  EXPECT_EQ(rc.lastKey, KeyEnter);
}

TEST_F(MenuTest, OddWidthFrameSavesAnEvenNumberOfColumns) {
  FillBackground();
  Shot before = shot();
  Lines l(Numbered(3), EscQ, 2);
  Menu md = Framed(l, 8, 30, 3, 21);
  md.title = " T ";
  Shot s;
  SnapThen(&s, {KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 0);
  EXPECT_EQ(md.saved.left, 27);
  EXPECT_EQ(md.saved.right, 54);
  EXPECT_EQ(md.saved.top, 7);
  EXPECT_EQ(md.saved.bottom, 11);
  EXPECT_EQ(md.saved.size, 28 * 5 * 2);
  const std::string& top = s.rows[7 - 1];
  EXPECT_EQ(top[27 - 1], before.rows[7 - 1][27 - 1]);  // column 27 is saved, not drawn
  EXPECT_EQ(top[28 - 1], '\x01');
  EXPECT_EQ(top[53 - 1], '\x02');
  EXPECT_EQ(top[54 - 1], before.rows[7 - 1][54 - 1]);
  EXPECT_EQ(s.rows[8 - 1][28 - 1], '\x05');
  EXPECT_EQ(s.rows[8 - 1][53 - 1], '\x05');
  EXPECT_EQ(s.rows[11 - 1].substr(27, 26), "\x03\x06" + std::string(11 * 2, '\x06') + "\x06\x04");
  EXPECT_EQ(Masked(shot()), Masked(before));  // all put back
}

TEST_F(MenuTest, CentredTextAndALeadByteCutByTheRowEnd) {
  Lines l({"0123456789", "abcdefghijklmnopqrs\x82\xa0", "abcdefghijklmnopqr\x88\x9f", "x"}, EscQ, 2);
  l.lines[0].flags = LineCentred;
  Menu md = Framed(l, 5, 30, 4, 20);
  Shot s;
  SnapThen(&s, {KeyEsc});
  RunMenu(&rc, &md);
  EXPECT_EQ(s.rows[4].substr(29, 20), "    0123456789      ");
  // The first byte of a double-byte character in the last column shows as a space.
  EXPECT_EQ(s.rows[5].substr(29, 20), "abcdefghijklmnopqrs ");
  // A whole character ending in the last column stays, although its second byte (0x9F) is
  // also in the lead-byte range.
  EXPECT_EQ(s.rows[6].substr(29, 20), "abcdefghijklmnopqr\x88\x9f");
}

TEST_F(MenuTest, CentredTextWiderThanTheRowStartsAtTheLeft) {
  Lines l({"0123456789abcdefghijklmnop"}, EscQ, 2);
  l.lines[0].flags = LineCentred;
  Menu md = Framed(l, 5, 30, 1, 10);
  Shot s;
  SnapThen(&s, {KeyEsc});
  RunMenu(&rc, &md);
  EXPECT_EQ(s.rows[4].substr(29, 10), "0123456789");
  EXPECT_EQ(s.rows[4][39], ' ');  // the right margin of the frame is not written over
}

TEST_F(MenuTest, DisplayOnlyMenuShowsNoBarAndClosesOnAnyKey) {
  for (uint16_t key : {uint16_t(KeyDown), uint16_t(KeyEnter), uint16_t('x'), uint16_t(KeyPgUp)}) {
    Lines l(Numbered(3));
    l.lines[1].fg = 14;
    Menu md = Framed(l, 5, 30, 3, 20);
    md.flags = MenuDisplayOnly;
    Shot s;
    SnapThen(&s, {key});
    EXPECT_EQ(RunMenu(&rc, &md), 0) << key;
    EXPECT_EQ(s.attrs[4][29], 0x0F);
    EXPECT_EQ(s.attrs[5][29], 0x0E);
    EXPECT_EQ(rc.lastKey, key == 'x' ? 'X' : key);
  }
}

std::vector<std::string> events;
Menu* seenMenu = nullptr;
int seenTop = 0, seenLeft = 0;
int LogRefresh(ScreenState* rc) {
  events.push_back("refresh");
  seenMenu = rc->currentMenu;
  return 0;
}
int LogAfter(ScreenState*) {
  events.push_back("after");
  return 0;
}
int StayAction(ScreenState* rc) {
  events.push_back("action");
  seenTop = rc->menuTop;
  seenLeft = rc->menuLeft;
  rc->currentMenu = nullptr;  // as a nested menu leaves it
  rc->menuTop = 99;
  return 0;
}
int CloseAction(ScreenState*) {
  events.push_back("close");
  return 1;
}

TEST_F(MenuTest, RefreshAndAfterActionOrder) {
  const MenuKey keys[] = {{'A', StayAction}, {'C', CloseAction}, {KeyEsc, nullptr}};
  Lines l(Numbered(5), keys, 3);
  Menu md = Framed(l, 6, 20, 5, 20);
  md.refresh = LogRefresh;
  md.afterAction = LogAfter;
  md.startIndex = 1;
  events.clear();
  rc.menuTop = 3;
  rc.menuLeft = 4;
  hl::pushKeys({KeyDown, KeyUp, '2', '8', 'a', KeyDown, 'C'});
  EXPECT_EQ(RunMenu(&rc, &md), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"refresh", "action", "after", "refresh", "close"}));
  EXPECT_EQ(seenMenu, &md);
  EXPECT_EQ(seenTop, 6);
  EXPECT_EQ(seenLeft, 20);
  EXPECT_EQ(rc.menuTop, 3);
  EXPECT_EQ(rc.menuLeft, 4);
  EXPECT_EQ(rc.currentMenu, &md);  // put back after the action, left as is after the menu
  EXPECT_EQ(rc.lastKey, 'C');
}

TEST_F(MenuTest, RefreshMakesTheStartLineCurrentAgain) {
  const MenuKey keys[] = {{'A', StayAction}, {KeyEsc, nullptr}};
  Lines l(Numbered(8), keys, 2);
  Menu md = Framed(l, 6, 20, 4, 20);
  md.refresh = LogRefresh;
  md.startIndex = 2;
  hl::pushKeys({KeyDown, KeyDown, KeyDown, KeyDown, 'A', KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 2);
  EXPECT_EQ(md.scrollOffset, 2);
  EXPECT_EQ(md.cursorRow, 0);
}

int resumeCalls = 0;
void* resumeData = nullptr;
int DescendAndStay(ScreenState* rc) {
  ++resumeCalls;
  resumeData = rc->selectedData;
  return 0;
}

TEST_F(MenuTest, ResumeReplayPressesEnterAndUnwinds) {
  FillBackground();
  Shot before = shot();
  const MenuKey keys[] = {{KeyEnter, DescendAndStay}, {KeyEsc, nullptr}};
  Lines l(Numbered(6), keys, 2);
  Menu md = Framed(l, 6, 20, 4, 20);
  md.startIndex = 3;
  rc.flags |= FlagResume;
  rc.lastKey = 'Z';
  resumeCalls = 0;
  EXPECT_EQ(RunMenu(&rc, &md), -1);  // no key was read
  EXPECT_EQ(resumeCalls, 1);
  EXPECT_EQ(resumeData, l.lines[3].data);
  EXPECT_EQ(rc.lastKey, KeyEsc);
  EXPECT_EQ(Masked(shot()), Masked(before));
}

int EndResume(ScreenState* rc) {
  rc->flags &= ~FlagResume;
  return 0;
}

TEST_F(MenuTest, ResumeReplayEndingInAnActionGoesOnWithKeys) {
  const MenuKey keys[] = {{KeyEnter, EndResume}, {KeyEsc, nullptr}};
  Lines l(Numbered(6), keys, 2);
  Menu md = Framed(l, 6, 20, 4, 20);
  md.startIndex = 2;
  rc.flags |= FlagResume;
  hl::pushKeys({KeyDown, KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 3);
}

TEST_F(MenuTest, ResumeReplayOnALineWithoutEnterStopsTheReplay) {
  Lines l(Numbered(3), EscQ, 2);
  Menu md = Framed(l, 6, 20, 3, 20);
  md.startIndex = 1;
  rc.flags |= FlagResume;
  hl::pushKeys({KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 1);  // waits for keys instead of pressing Enter for ever
  EXPECT_EQ(rc.flags & FlagResume, 0);
}

TEST_F(MenuTest, AFrameOffTheScreenGivesMinusOneAndPaintsNothing) {
  FillBackground();
  Shot before = shot();
  Lines l(Numbered(3), EscQ, 2);
  Menu md = Framed(l, 1, 30, 3, 20);  // the top frame row would be row 0
  EXPECT_EQ(RunMenu(&rc, &md), -1);
  EXPECT_EQ(Masked(shot()), Masked(before));
  EXPECT_EQ(hl::pendingKeys(), 0u);  // and no pane asked for a key
}

TEST_F(MenuTest, FullScreenListScrollsWithTheTitleKept) {
  FillBackground();
  Shot before = shot();
  Lines l(Numbered(40), EscQ, 2);
  Menu md;
  md.kind = MenuKind::BoardMenu;
  md.flags = MenuFullScreen;
  md.lineCount = l.count();
  md.firstLine = l.first();
  md.title = " Title ";
  md.titleAttr = 0x30;
  Shot s;
  for (int i = 0; i < 25; ++i) hl::pushKey(KeyDown);
  SnapThen(&s, {KeyUp, KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 24);
  EXPECT_EQ(md.height, 24);
  EXPECT_EQ(md.width, 80);
  EXPECT_EQ(s.rows[0].substr(0, 7), " Title ");
  EXPECT_EQ(s.attrs[0][79], 0x30);  // the whole title row, not only its text
  EXPECT_EQ(s.rows[1].substr(0, 8), "Line 02 ");
  EXPECT_EQ(s.rows[24].substr(0, 8), "Line 25 ");
  EXPECT_EQ(s.attrs[24][0], 0x7F);
  EXPECT_EQ(s.attrs[23][0], 0x0F);
  EXPECT_EQ(Masked(shot()), Masked(before));
}

TEST_F(MenuTest, ScrollingUpInsertsTheNewLineOnTop) {
  Lines l(Numbered(20), EscQ, 2);
  Menu md = Framed(l, 5, 30, 5, 20);
  md.startIndex = 10;
  Shot s;
  hl::pushKeys({KeyUp, KeyUp});
  SnapThen(&s, {KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 8);
  for (int row = 0; row < 5; ++row) {
    char want[16];
    snprintf(want, sizeof want, "Line %02d", 8 + row);
    EXPECT_EQ(s.rows[4 + row].substr(29, 7), want);
    EXPECT_EQ(s.attrs[4 + row][29], row == 0 ? 0x7F : 0x0F);
  }
}

TEST_F(MenuTest, TheShutterAfterFiveIdleMinutesAndTheKeyThatStopsItDoesNothing) {
  FillBackground();
  Lines l(Numbered(5), EscQ, 2);
  Menu md = Framed(l, 5, 30, 5, 20);
  rc.shutterTime = 300;
  const time_t t = hl::clock();
  hl::pushKey(KeyDown);
  OnEachWait([&](int n) {
    if (n > 0) throw hl::OutOfKeys{};
    hl::pushKeyAt(t + 299, 'Z');  // a key that the menu ignores, before the shutter
    hl::pushKeyAt(t + 600, 'Q');  // stops the animation (started at 299 + 300) and is dropped
    hl::pushKeyAt(t + 601, KeyDown);
    hl::pushKeyAt(t + 602, KeyEsc);
  });
  EXPECT_EQ(RunMenu(&rc, &md), 2);  // Q did not close the menu
  EXPECT_EQ(rc.lastKey, KeyEsc);
  EXPECT_TRUE(hl::commands().empty());
}

TEST_F(MenuTest, TheClockRunsOverAFullScreenTitleWhileTheMenuWaits) {
  Lines l(Numbered(5), EscQ, 2);
  Menu md;
  md.flags = MenuFullScreen;
  md.lineCount = l.count();
  md.firstLine = l.first();
  md.title = " Title ";
  hl::setClock(9 * 3600 + 5 * 60 + 7);
  Shot s;
  hl::pushKeyAt(9 * 3600 + 5 * 60 + 9, KeyDown);
  SnapThen(&s, {KeyEsc});
  RunMenu(&rc, &md);
  EXPECT_EQ(s.rows[0].substr(72), "09:05:09");
  EXPECT_EQ(s.attrs[0][72], 0x30);
  EXPECT_EQ(s.attrs[2][0], 0x7F);  // the bar moved with the key scheduled meanwhile
}

}  // namespace
}  // namespace toolkit_test

namespace toolkit_test {
namespace {

// What one key sends to the terminal in a long full-screen list: the bar's two rows, or a
// scroll of the list region and the rows around the bar, never the whole list again.
TEST_F(MenuTest, OneKeySendsAFewRowsNotTheWholeList) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i)
    texts.push_back("line " + std::to_string(i) + " ＺＮＢの会員 Re: 題名のある記事");
  Lines l(texts, EscQ, 2);
  Menu md;
  md.flags = MenuFullScreen;
  md.lineCount = l.count();
  md.firstLine = l.first();
  md.title = " title ";
  hl::captureRendering(80, 25);
  std::vector<size_t> sent;
  OnEachWait([&](int n) {
    sent.push_back(hl::takeRendered().size());
    if (n < 30) hl::pushKey(KeyDown);
    else if (n < 31) hl::pushKey(KeyPgDn);
    else hl::pushKey(KeyEsc);
  });
  RunMenu(&rc, &md);
  ASSERT_EQ(sent.size(), 32u);
  const size_t full = sent[0];
  size_t row = full / 25;
  for (int n = 1; n <= 23; ++n) EXPECT_LT(sent[n], 3 * row) << "bar move " << n;
  for (int n = 24; n <= 30; ++n) EXPECT_LT(sent[n], 4 * row) << "scroll " << n;
  EXPECT_GT(sent[31], full / 2);  // a page down does change every row
}

}  // namespace
}  // namespace toolkit_test
