// The yes/no question box: its keys, its size, the boss key and a box that cannot open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/menu.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

// The keys, or the snapshot that supplies them, are set up before AskYesNo is called, because the
// call returns only after it has taken its answer.
class AskYesNoTest : public ToolkitTest {};

// One row of the key table: want is the return value, 1 for yes and 0 for no, and lastKey is what
// rc.lastKey holds afterwards, with letters in upper case.
struct Answer {
  std::vector<uint16_t> keys;
  int want;
  uint16_t lastKey;
};

TEST_F(AskYesNoTest, EachAnsweringKey) {
  // Enter answers with the line under the bar, which starts on yes; letters, '5', Esc and space
  // answer wherever the bar is. In the last row the second Down stays on the no line: wrapping
  // round would give 1.
  const Answer answers[] = {
      {{KeyEnter}, 1, KeyEnter},
      {{KeyDown, KeyEnter}, 0, KeyEnter},
      {{KeyDown, KeyUp, KeyEnter}, 1, KeyEnter},
      {{'y'}, 1, 'Y'},
      {{KeyDown, 'Y'}, 1, 'Y'},
      {{'n'}, 0, 'N'},
      {{'q'}, 0, 'Q'},
      {{KeyEsc}, 0, KeyEsc},
      {{KeySpace}, 0, KeySpace},
      {{'5'}, 1, '5'},
      {{KeyDown, '5'}, 1, '5'},
      {{'x', KeyF1, '2', KeyDown, KeyDown, KeyEnter}, 0, KeyEnter},  // other keys close nothing
  };
  for (const Answer& a : answers) {
    for (uint16_t k : a.keys) hl::pushKey(k);
    EXPECT_EQ(AskYesNo(&rc, " 終了しますか？ ", nullptr, nullptr), a.want) << a.keys.back();
    EXPECT_EQ(rc.lastKey, a.lastKey);
    // A key left in the queue would answer the next row's question.
    EXPECT_EQ(hl::pendingKeys(), 0u);
  }
}

TEST_F(AskYesNoTest, DefaultBoxAndItsLines) {
  FillBackground();
  Shot before = shot();
  Shot s;
  SnapThen(&s, {KeyEsc});
  AskYesNo(&rc, " 終了しますか？ ", nullptr, nullptr);
  // width = 19 (the footer) + 4 = 23: left 40 - 11 = 29, rows 11 and 12; saved 26..55 (widened
  // for the odd width), frame 27..54.
  const std::string yes = " Ｙ  ｅ  ｓ ";
  // Text is counted in bytes, one per column: yes has 12, so off is 11 - 6 = 5 and the label
  // starts at column 34.
  const int off = (23 - 1) / 2 - static_cast<int>(yes.size()) / 2;
  EXPECT_EQ(s.rows[11 - 1].substr(28 + off, yes.size()), yes);
  EXPECT_EQ(s.attrs[11 - 1][28], 0x7F);
  EXPECT_EQ(s.attrs[12 - 1][28], 0x0F);
  EXPECT_EQ(s.rows[12 - 1].substr(28 + off, 12), " Ｎ　    ｏ ");
  EXPECT_EQ(s.rows[10 - 1][27 - 1], '\x01');
  EXPECT_EQ(s.rows[10 - 1][54 - 1], '\x02');
  // Column 55 was saved but lies outside the frame, so it still shows the background.
  EXPECT_EQ(s.rows[10 - 1][55 - 1], before.rows[10 - 1][55 - 1]);
  EXPECT_NE(s.rows[10 - 1].find(" 終了しますか？ "), std::string::npos);
  EXPECT_NE(s.rows[13 - 1].find(" ヘルプ：Help(End) "), std::string::npos);
  // Taken after the answer, when the covered cells must be back.
  EXPECT_EQ(Masked(shot()), Masked(before));
}

TEST_F(AskYesNoTest, ALongQuestionMakesTheBoxItsLengthPlusFour) {
  const std::string q(40, 'Q');
  Shot s;
  SnapThen(&s, {'n'});
  EXPECT_EQ(AskYesNo(&rc, q.c_str(), " 使 用 す る ", " 削 除 す る "), 0);
  // width 44: left 40 - 22 = 18; saved columns 15..64, frame 16..63.
  EXPECT_EQ(s.rows[10 - 1][16 - 1], '\x01');
  EXPECT_EQ(s.rows[10 - 1][63 - 1], '\x02');
  EXPECT_EQ(s.rows[10 - 1].find(q), 20u - 1);  // frame width 48: 24 - 20 + 16 - 1 = 19, odd: 20
  EXPECT_NE(s.rows[11 - 1].find(" 使 用 す る "), std::string::npos);
  EXPECT_NE(s.rows[12 - 1].find(" 削 除 す る "), std::string::npos);
}

TEST_F(AskYesNoTest, HomeShowsTheBossScreenAndTheQuestionStays) {
  rc.flags = FlagBossCommand;
  rc.bossCommand = "true";
  // Home leaves the question open, so 'y' still answers it.
  hl::pushKeys({KeyHome, 'y'});
  EXPECT_EQ(AskYesNo(&rc, " q ", nullptr, nullptr), 1);
  EXPECT_EQ(hl::commands().size(), 1u);
}

TEST_F(AskYesNoTest, AQuestionThatCannotOpenIsNo) {
  mem::FailAfter(0);
  hl::pushKey(' ');  // the pane of the failed copy
  hl::pushKey(KeyEnter);
  // The return value is the same 0 as for a no.
  EXPECT_EQ(AskYesNo(&rc, " q ", nullptr, nullptr), 0);
}

}  // namespace
}  // namespace toolkit_test
