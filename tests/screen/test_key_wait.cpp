// The key wait: the clock, keys typed before and during it, Shift, and the screen shutter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/key_wait.h"
#include "screen/panes.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

constexpr time_t NineOFive = 9 * 3600 + 5 * 60 + 7;  // 09:05:07 UTC on the first day

class KeyWaitTest : public ToolkitTest {
 protected:
  std::string tmpFile;
  void TearDown() override {
    if (!tmpFile.empty()) unlink(tmpFile.c_str());
    ToolkitTest::TearDown();
  }
  std::string WriteFile(const std::string& bytes) {
    char name[] = "/tmp/revuva-key_wait-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    tmpFile = name;
    return tmpFile;
  }
};

TEST_F(KeyWaitTest, ClockOnRowOneEndingInTheLastColumnAndTheWindowKept) {
  hl::setClock(NineOFive);
  con::window(10, 5, 40, 15);
  con::textattr(0x1E);
  hl::pushKeyAt(NineOFive + 3, 'a');
  EXPECT_EQ(WaitKey(&rc), 'a');
  EXPECT_EQ(hl::rowText(1, 73, 80), "09:05:09");
  for (int x = 73; x <= 80; ++x) EXPECT_EQ(hl::attrAt(x, 1), 0x30) << x;
  EXPECT_EQ(hl::charAt(72, 1), ' ');
  con::TextInfo ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 10);
  EXPECT_EQ(ti.wintop, 5);
  EXPECT_EQ(ti.winright, 40);
  EXPECT_EQ(ti.winbottom, 15);
  EXPECT_EQ(ti.attribute, 0x1E);
  EXPECT_EQ(hl::cursorX(), 10);  // the window's top-left cell, as after the clock
  EXPECT_EQ(hl::cursorY(), 5);
}

TEST_F(KeyWaitTest, ClockFollowsTheScreenWidth) {
  Start(100, 30);
  hl::setClock(23 * 3600 + 59 * 60 + 59);
  hl::pushKeyAt(23 * 3600 + 59 * 60 + 59 + 1, 'a');
  EXPECT_EQ(WaitKey(&rc), 'a');
  EXPECT_EQ(hl::rowText(1, 93, 100), "23:59:59");
}

TEST_F(KeyWaitTest, KeysTypedBeforeTheWaitAreKeptInOrder) {
  hl::pushTypeAhead('a');
  hl::pushTypeAhead(KeyDown);
  hl::pushKeyAt(hl::clock() + 2, 'b');
  EXPECT_EQ(WaitKey(&rc), 'a');
  EXPECT_EQ(WaitKey(&rc), KeyDown);
  EXPECT_EQ(WaitKey(&rc), 'b');
  EXPECT_EQ(hl::pendingKeys(), 0u);
}

TEST_F(KeyWaitTest, AKeyWaitingWhenTheWaitBeginsIsReturnedAtOnce) {
  hl::pushKey('z');
  EXPECT_EQ(WaitKey(&rc), 'z');
  EXPECT_EQ(hl::clock(), 1000000);
}

// A double-byte character gives its first byte as the key; its second byte never comes as a key
// of its own (ス is 83 58: 'X', a command of the board menu and the viewer).
TEST_F(KeyWaitTest, ADoubleByteCharacterIsOneKeyItsSecondByteIsNoKey) {
  struct Case {
    std::string typed;
    std::vector<uint16_t> want;
  };
  const Case cases[] = {
      {"\x83\x58w", {0x83, 'w'}},          // ス, then w
      {"\x82\x70\x82\x79", {0x82, 0x82}},  // Ｑ Ｚ: no 'p', no 'y'
      {"\xE0\x40"
       "5",
       {0xE0, '5'}},           // a lead byte from the 0xE0 range
      {"\xB6X", {0xB6, 'X'}},  // half-width ｶ is one byte; X is a key
  };
  for (const Case& c : cases) {
    hl::pushText(c.typed);
    for (uint16_t want : c.want) EXPECT_EQ(WaitKey(&rc), want) << c.typed;
    EXPECT_EQ(hl::pendingKeys(), 0u) << c.typed;
  }
  hl::pushText("\x83");  // a lead byte followed by an extended key: the key stays
  hl::pushKey(KeyDown);
  EXPECT_EQ(WaitKey(&rc), 0x83);
  EXPECT_EQ(WaitKey(&rc), KeyDown);
}

struct ShiftCase {
  uint16_t bios;
  bool shift;
  uint16_t want;
};

TEST_F(KeyWaitTest, ShiftMarksOnlyEnterAndTheCursorKeys) {
  const ShiftCase cases[] = {
      {0x5000, true, 0xD000}, {0x4800, true, 0xC800}, {0x5100, true, 0xD100},   {0x4900, true, 0xC900},
      {0x4B00, true, 0xCB00}, {0x4D00, true, 0xCD00}, {0x1C0D, true, 0x800D},   {0x1E41, true, 'A'},
      {0x5300, true, 0x5300}, {0x4F00, true, KeyEnd}, {0x5000, false, KeyDown}, {0x1C0D, false, KeyEnter},
      {0x48E0, true, 0xC800}, {0x00E0, false, 0xE0},
  };
  for (const ShiftCase& c : cases) {
    hl::pushKey(c.bios, c.shift);
    EXPECT_EQ(WaitKey(&rc), c.want) << std::hex << c.bios << " shift " << c.shift;
  }
}

TEST_F(KeyWaitTest, ShutterStartsWhenTheIdleTimeIsReached) {
  rc.shutterTime = 5;
  rc.shutterCommand = "true";
  const time_t t = hl::clock();
  hl::pushKeyAt(t + 4, 'a');
  EXPECT_EQ(WaitKey(&rc), 'a');
  EXPECT_TRUE(hl::commands().empty());

  // A new wait counts from its own beginning: at t+4, so the shutter is due at t+9.
  hl::pushKeyAt(t + 10, 'b');
  EXPECT_EQ(WaitKey(&rc), 'b');
  ASSERT_EQ(hl::commands().size(), 1u);
  EXPECT_EQ(hl::commands()[0], "true");
}

TEST_F(KeyWaitTest, ShutterTimeMinusOneNeverStartsIt) {
  rc.shutterTime = -1;
  rc.shutterCommand = "true";
  hl::pushKeyAt(hl::clock() + 3000, 'a');
  EXPECT_EQ(WaitKey(&rc), 'a');
  EXPECT_TRUE(hl::commands().empty());
}

TEST_F(KeyWaitTest, ShutterTimeZeroStartsItOnTheFirstIdlePass) {
  rc.shutterTime = 0;
  rc.shutterCommand = "true";
  hl::pushKeyAt(hl::clock() + 1, 'a');
  EXPECT_EQ(WaitKey(&rc), 'a');
  EXPECT_EQ(hl::commands().size(), 1u);
}

TEST_F(KeyWaitTest, ShutterPutsTheScreenBackAndAFailingCommandShowsItsPane) {
  FillBackground();
  con::window(5, 5, 30, 10);
  Shot before = shot();
  rc.shutterCommand = "exit 3";
  std::string pane;
  OnEachWait([&](int n) {
    if (n > 0) throw hl::OutOfKeys{};
    pane = hl::rowText(11);
    hl::pushKey(' ');  // closes the error pane
  });
  RunScreenShutter(&rc);
  EXPECT_NE(pane.find("exit 3 : 終了コード 3"), std::string::npos) << pane;
  EXPECT_EQ(Masked(shot()), Masked(before));
  con::TextInfo ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 5);
  EXPECT_EQ(ti.wintop, 5);
  EXPECT_EQ(hl::cursorShape(), 0);
  EXPECT_EQ(hl::cursorX(), 5);
  EXPECT_EQ(hl::cursorY(), 5);
}

TEST_F(KeyWaitTest, ACommandThatCannotBeFoundIsReportedAsSuch) {
  rc.shutterCommand = "/nonexistent/shutter";
  std::string pane;
  OnEachWait([&](int n) {
    if (n > 0) throw hl::OutOfKeys{};
    pane = hl::rowText(11);
    hl::pushKey(' ');
  });
  RunScreenShutter(&rc);
  EXPECT_NE(pane.find("/nonexistent/shutter : "), std::string::npos) << pane;
  EXPECT_EQ(pane.find("exit status"), std::string::npos) << pane;  // the system's text, not 127
}

TEST_F(KeyWaitTest, AShutterThatKeepsFailingDoesNotStartAgainInsideItsOwnPane) {
  rc.shutterTime = 0;
  rc.shutterCommand = "exit 1";
  OnEachWait([&](int n) {
    if (n > 0) throw hl::OutOfKeys{};
    // The pane's wait reached this point without nesting another shutter.
    EXPECT_EQ(hl::commands().size(), 1u);
    hl::pushKey(' ');
    hl::pushKey('k');
  });
  EXPECT_EQ(WaitKey(&rc), 'k');
}

TEST_F(KeyWaitTest, StarShutterStopsAtTheKeyWithinAFrameAndDropsIt) {
  const time_t t = hl::clock();
  hl::pushKeyAt(t + 40, 'x');
  TwinkleShutter(&rc);
  struct timespec at = con::nowPrecise();
  EXPECT_EQ(at.tv_sec, t + 40);
  EXPECT_EQ(at.tv_nsec, 0);  // not a pause later
  EXPECT_EQ(hl::pendingKeys(), 0u);
  EXPECT_EQ(hl::cursorShape(), 2);
  EXPECT_TRUE(con::wscroll());
  int dots = 0;
  for (int y = 1; y <= rows; ++y)
    for (int x = 1; x <= cols; ++x)
      if (hl::charAt(x, y) == 0xA5) {
        ++dots;
        EXPECT_LT(y, rows);  // nothing on the last row
        EXPECT_LT(x, cols);  // nor in the last column
      }
  EXPECT_GT(dots, 0);
}

TEST_F(KeyWaitTest, StarShutterInTheWaitReturnsTheScreenAndTheKeyAfter) {
  FillBackground();
  Shot before = shot();
  rc.shutterTime = 3;
  const time_t t = hl::clock();
  hl::pushKeyAt(t + 8, 'x');  // stops the animation, is dropped
  hl::pushKeyAt(t + 9, 'y');
  EXPECT_EQ(WaitKey(&rc), 'y');
  EXPECT_EQ(Masked(shot()), Masked(before));
  EXPECT_TRUE(hl::commands().empty());
}

TEST_F(KeyWaitTest, HomeIsNeverReturnedAndTheIdleTimeStartsAgainAfterTheBossScreen) {
  rc.flags = FlagBossFile;
  rc.bossCommand = WriteFile("boss\n");
  rc.shutterTime = 5;
  rc.shutterCommand = "true";
  const time_t t = hl::clock();
  hl::pushKeyAt(t + 3, KeyHome);
  hl::pushKeyAt(t + 4, ' ');  // closes the boss screen
  hl::pushKeyAt(t + 8, 'z');  // within 5 s of its end: no shutter yet
  EXPECT_EQ(WaitKey(&rc), 'z');
  EXPECT_TRUE(hl::commands().empty());

  hl::pushKeyAt(t + 9, KeyHome);
  hl::pushKeyAt(t + 10, ' ');
  hl::pushKeyAt(t + 16, 'w');
  EXPECT_EQ(WaitKey(&rc), 'w');
  EXPECT_EQ(hl::commands().size(), 1u);  // 5 s after the boss screen closed
}

TEST_F(KeyWaitTest, BossFileIsShownUnchangedAndWaitsForAKey) {
  FillBackground();
  con::window(3, 3, 20, 8);
  Shot before = shot();
  rc.flags = FlagBossFile;
  rc.bossCommand = WriteFile("100% done %s %d %n\n\x82\xa0\x82\xa2 line two\nthird\n");
  Shot during;
  int cursor = -1;
  hl::onEmpty([&]() {
    during = shot();
    cursor = hl::cursorShape();
    hl::onEmpty(nullptr);
    hl::pushKey('q');
  });
  ShowBossScreen(&rc);
  EXPECT_EQ(during.rows[0].substr(0, 19), "100% done %s %d %n ");
  EXPECT_EQ(during.rows[1].substr(0, 14), "\x82\xa0\x82\xa2 line two ");
  EXPECT_EQ(during.rows[2].substr(0, 6), "third ");
  EXPECT_EQ(during.rows[5].substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(cursor, 2);
  EXPECT_EQ(hl::pendingKeys(), 0u);  // the key is not passed on
  EXPECT_EQ(Masked(shot()), Masked(before));
  con::TextInfo ti;
  con::gettextinfo(&ti);
  EXPECT_EQ(ti.winleft, 3);
  EXPECT_EQ(ti.winbottom, 8);
  EXPECT_EQ(hl::cursorShape(), 0);
}

TEST_F(KeyWaitTest, ABossFileEndsAtACtrlZAsADosTextFileDoes) {
  rc.flags = FlagBossFile;
  rc.bossCommand = WriteFile("shown\r\nto the end\x1a\r\nnot shown\r\n");
  Shot during;
  SnapThen(&during, {' '});
  ShowBossScreen(&rc);
  EXPECT_EQ(during.rows[0].substr(0, 6), "shown ");
  EXPECT_EQ(during.rows[1], "to the end" + std::string(during.rows[1].size() - 10, ' '));
  for (const std::string& r : during.rows) EXPECT_EQ(r.find("not shown"), std::string::npos) << r;
}

TEST_F(KeyWaitTest, ALongBossFileScrollsAndKeepsItsLastScreenful) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
  rc.flags = FlagBossFile;
  rc.bossCommand = WriteFile(text);
  Shot during;
  SnapThen(&during, {' '});
  ShowBossScreen(&rc);
  bool sawLast = false;
  for (const std::string& r : during.rows) sawLast |= r.rfind("line 40 ", 0) == 0;
  EXPECT_TRUE(sawLast);
  for (const std::string& r : during.rows) EXPECT_NE(r.rfind("line 1 ", 0), 0u);
}

// A boss file that does not open, or opens and does not read (a directory), names itself and
// why in a pane, and the one key that closes it is the only wait.
TEST_F(KeyWaitTest, MissingBossFileShowsItsPaneAndDoesNotWaitAgain) {
  for (const char* name : {"/nonexistent/boss.txt", "/tmp"}) {
    rc.flags = FlagBossFile;
    rc.bossCommand = name;
    std::string pane;
    OnEachWait([&](int n) {
      if (n > 0) throw hl::OutOfKeys{};
      pane = hl::rowText(11);
      hl::pushKey(' ');
    });
    ShowBossScreen(&rc);
    EXPECT_NE(pane.find(std::string(name) + " : "), std::string::npos) << pane;
  }
}

TEST_F(KeyWaitTest, BossCommandRunsAndTheFirstFlagWins) {
  rc.flags = FlagBossCommand | FlagBossFile;
  rc.bossCommand = "true";
  ShowBossScreen(&rc);  // nothing waits after the command
  ASSERT_EQ(hl::commands().size(), 1u);
  EXPECT_EQ(hl::commands()[0], "true");
}

TEST_F(KeyWaitTest, NoScreenCopyNoBossScreen) {
  rc.flags = FlagBossCommand;
  rc.bossCommand = "true";
  mem::FailAfter(0);
  hl::pushKey(' ');  // for the pane of the failed copy
  ShowBossScreen(&rc);
  EXPECT_TRUE(hl::commands().empty());
}

}  // namespace
}  // namespace toolkit_test

namespace toolkit_test {
namespace {

TEST(KeyWaitWithoutBackEnd, GivesEscInsteadOfWaitingForEver) {
  con::headless::stop();
  ScreenState rc;
  EXPECT_EQ(WaitKey(&rc), KeyEsc);
}

}  // namespace
}  // namespace toolkit_test
