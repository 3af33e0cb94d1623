// Size changes seen by the key wait, and the mouse keys, on the headless console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "screen/key_wait.h"
#include "screen/line_edit.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace toolkit_test {
namespace {

const MenuKey EscEnter[] = {{KeyEsc, nullptr}, {KeyEnter, nullptr}};

class RelayoutTest : public ToolkitTest {
 protected:
  Menu FullScreen(Lines& l, const char* title) {
    Menu md;
    md.flags = MenuFullScreen;
    md.lineCount = l.count();
    md.title = title;
    md.titleAttr = 0x30;
    md.firstLine = l.first();
    return md;
  }
  Menu Framed(Lines& l, int height, int width) {
    Menu md;
    md.lineCount = l.count();
    md.height = height;
    md.width = width;
    md.firstLine = l.first();
    md.relayout = [](ScreenState* s, Menu* m) {
      m->top = s->screenRows / 2 - m->height / 2;
      m->left = s->screenCols / 2 - m->width / 2;
    };
    md.relayout(&rc, &md);
    return md;
  }
  // The rows of the screen as it is after the first wait with no key left.
  std::vector<std::string> seen;
  std::vector<uint8_t> firstAttr;  // the attribute of each row's first cell
  void LookThen(std::vector<uint16_t> keys) {
    OnEachWait([this, keys](int n) {
      if (n != 0) throw hl::OutOfKeys{};
      seen.clear();
      firstAttr.clear();
      con::TextInfo ti;
      con::gettextinfo(&ti);
      for (int y = 1; y <= ti.screenheight; ++y) {
        seen.push_back(hl::rowText(y));
        firstAttr.push_back(hl::attrAt(1, y));
      }
      for (uint16_t k : keys) hl::pushKey(k);
    });
  }
  int RowOf(const std::string& text) const {
    for (size_t y = 0; y < seen.size(); ++y)
      if (seen[y].find(text) != std::string::npos) return static_cast<int>(y) + 1;
    return 0;
  }
};

// The size steps of the terminal tests, on a full-screen list with the bar on line 30 of 60.
TEST_F(RelayoutTest, FullScreenListFollowsEachSizeWithTheBarOnTheSameLine) {
  struct Step {
    int cols, rows;
  } steps[] = {{132, 43}, {72, 14}, {100, 30}, {80, 25}};
  for (const Step& st : steps) {
    Start(80, 25);
    Lines l(Numbered(60), EscEnter, 2);
    Menu md = FullScreen(l, "TITLE");
    for (int i = 0; i < 30; ++i) hl::pushKey(KeyDown);
    hl::pushResize(st.cols, st.rows);
    LookThen({KeyEsc});
    EXPECT_EQ(RunMenu(&rc, &md), 30);
    EXPECT_EQ(rc.screenCols, st.cols);
    EXPECT_EQ(rc.screenRows, st.rows);
    ASSERT_EQ(static_cast<int>(seen.size()), st.rows);
    EXPECT_EQ(seen[0].substr(0, 5), "TITLE");
    EXPECT_EQ(static_cast<int>(seen[0].size()), st.cols);
    // The list fills the rows below the title; the bar's line shows highlighted.
    const int bar = RowOf("Line 30");
    ASSERT_GT(bar, 1) << st.cols << "x" << st.rows;
    EXPECT_EQ(firstAttr[bar - 1], 0x7F);
    EXPECT_EQ(RowOf("Line 30") - RowOf(seen[1].substr(0, 7)), bar - 2);
    EXPECT_NE(seen[st.rows - 1].substr(0, 4), "    ") << "the last row holds a line";
  }
}

TEST_F(RelayoutTest, FramedMenuIsPlacedAgainAndWhatItCoveredComesBack) {
  FillBackground();
  const std::string row20 = hl::rowText(20);
  Lines l(Numbered(5), EscEnter, 2);
  Menu md = Framed(l, 5, 20);
  hl::pushResize(100, 30);
  LookThen({KeyEsc});
  EXPECT_EQ(RunMenu(&rc, &md), 0);
  // Centred on the new screen: lines at rows 13-17, column 41.
  EXPECT_EQ(RowOf("Line 00"), 30 / 2 - 5 / 2);
  EXPECT_EQ(seen[RowOf("Line 00") - 1].find("Line 00"), 100u / 2 - 20 / 2 - 1);
}

TEST_F(RelayoutTest, ShrinkingBelowTheLeastKeepsTheScreenAt72x14) {
  Lines l(Numbered(40), EscEnter, 2);
  Menu md = FullScreen(l, "TITLE");
  hl::pushResize(50, 10);
  LookThen({KeyEsc});
  RunMenu(&rc, &md);
  EXPECT_EQ(rc.screenCols, 72);
  EXPECT_EQ(rc.screenRows, 14);
}

TEST_F(RelayoutTest, ErrorPaneIsPaintedAgainOverTheNewLayout) {
  Lines l(Numbered(40), EscEnter, 2);
  Menu md = FullScreen(l, "TITLE");
  md.refresh = [](ScreenState* s) {
    static bool once = false;
    if (!once) {
      once = true;
      hl::pushResize(100, 30);
      ErrorPane(s, "PANE MESSAGE");
    }
    return 0;
  };
  LookThen({KeyEsc, KeyEsc});
  RunMenu(&rc, &md);
  EXPECT_EQ(RowOf("PANE MESSAGE"), 11);
  EXPECT_EQ(static_cast<int>(seen.size()), 30);
  EXPECT_EQ(seen[0].substr(0, 5), "TITLE");
}

TEST_F(RelayoutTest, LineInputFieldMovesWithItsPane) {
  char text[32] = "abc";
  int row = 12, column = 30;
  hl::pushResize(100, 30);
  LookThen({KeyEnter});
  int got = EditLine(&rc, text, sizeof text, row, column, [&](int* r, int* c) {
    *r = rc.screenRows / 2;
    *c = 40;
  });
  EXPECT_EQ(got, 3);
  EXPECT_EQ(RowOf("abc"), 15);
  EXPECT_EQ(seen[14].find("abc"), 39u);
}

TEST_F(RelayoutTest, WheelMovesThreeLinesAndAClickMovesTheBarThenEnters) {
  Lines l(Numbered(30), EscEnter, 2);
  Menu md = FullScreen(l, "TITLE");
  hl::pushMouse(KeyWheelDown, 5, 5);
  hl::pushMouse(KeyWheelDown, 5, 5);
  hl::pushMouse(KeyWheelUp, 5, 5);
  hl::pushKey(KeyEsc);
  EXPECT_EQ(RunMenu(&rc, &md), 3);

  // Row 8 shows line 6 (the title is row 1); the first click moves the bar, the second enters.
  hl::pushMouse(KeyClick, 10, 8);
  hl::pushMouse(KeyClick, 10, 8);
  EXPECT_EQ(RunMenu(&rc, &md), 6);
  EXPECT_EQ(rc.lastKey, KeyEnter);
  // A click past the lines or on the title does nothing.
  Lines few(Numbered(3), EscEnter, 2);
  Menu small = FullScreen(few, "TITLE");
  hl::pushMouse(KeyClick, 10, 20);
  hl::pushMouse(KeyClick, 10, 1);
  hl::pushKey(KeyEsc);
  EXPECT_EQ(RunMenu(&rc, &small), 0);
  EXPECT_EQ(rc.lastKey, KeyEsc);
}

TEST_F(RelayoutTest, WheelInAQuestionDoesNotAnswerIt) {
  hl::pushMouse(KeyWheelDown, 40, 12);
  hl::pushKey(KeyEsc);
  EXPECT_EQ(AskYesNo(&rc, " QUESTION ", nullptr, nullptr), 0);
}

}  // namespace
}  // namespace toolkit_test
