// The jump list on the headless console: the frame's place and size, choosing and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory.h"
#include "reader/jump_list.h"
#include "screen/key_codes.h"
#include "tree_lines_fixture.h"

using namespace treetest;

namespace {

// Runs RunJumpList with scripted keys on a headless screen, then checks its result,
// rc.currentArticle and the text it drew. A test builds a TestBoard, lines up its keys in Steps,
// installs them and only then calls Run, because the list does not return until a key closes it. A
// callback given to Then looks at the screen before the keys of its own step are handled. The
// results are 1 for a choice, 0 for a cancel and -1 for a failed build.
class JumpListTest : public TreeTest {
 protected:
  int Run(Article* reading) {
    rc.selectedData = reading;
    rc.currentArticle = reading;
    return RunJumpList(&rc);
  }
};

// Roots numbered 1 to n with one title, so the lines are equally long: 4 bytes of number, 20 of
// bracketed writer, then the title. With "title" that is 29 bytes.
std::vector<Art> Roots(int n, const std::string& title) {
  std::vector<Art> v;
  for (int i = 1; i <= n; ++i) v.push_back({i, -1, "w", title});
  return v;
}

TEST_F(JumpListTest, EnterTakesTheChosenArticleAndThePlaceUnderTheListComesBack) {
  TestBoard b({{1, -1, "a", "first"}, {2, 1, "b"}, {3, 1, "c"}, {4, -1, "d", "second"}});
  std::vector<std::string> before = Screen(25);
  std::string row;
  Steps steps;
  steps.Then(nullptr, {KeyDown, KeyDown}).Then([&] { row = hl::rowText(12); }, {KeyEnter});
  steps.Install();
  // Reading article 4: the list still starts on the board's first line.
  EXPECT_EQ(Run(b.at(4)), 1);
  EXPECT_EQ(rc.currentArticle, b.at(3));
  std::vector<std::string> after = Screen(25);
  for (int y = 2; y <= 25; ++y) EXPECT_EQ(after[y - 1], before[y - 1]) << y;  // row 1: the clock
  EXPECT_NE(row.find("┗0003" + W("c")), std::string::npos) << row;
}

TEST_F(JumpListTest, FiveChoosesAsEnterDoes) {
  TestBoard b({{1, -1}, {2, -1}});
  Steps steps;
  steps.Then(nullptr, {KeyDown, '5'});
  steps.Install();
  EXPECT_EQ(Run(b.at(1)), 1);
  EXPECT_EQ(rc.currentArticle, b.at(2));
}

TEST_F(JumpListTest, EscAndQCancel) {
  for (uint16_t key : {KeyEsc, static_cast<uint16_t>('q'), static_cast<uint16_t>('Q')}) {
    TestBoard b({{1, -1}, {2, -1}, {3, -1}});
    Steps steps;
    // The cursor is on article 2 when the key comes, so a cancel that took the line would leave 2
    // in rc.currentArticle and not 3.
    steps.Then(nullptr, {KeyDown, key});
    steps.Install();
    EXPECT_EQ(Run(b.at(3)), 0) << key;
    EXPECT_EQ(rc.currentArticle, b.at(3)) << key;
  }
}

TEST_F(JumpListTest, OtherKeysDoNothing) {
  TestBoard b({{1, -1}, {2, -1}});
  Steps steps;
  // The tree menu binds C and M to actions; here they must neither close the list nor move the
  // cursor, or the down and Enter would not end on article 2.
  steps.Then(nullptr, {'C', 'M', 'B', KeyDown, KeyEnter});
  steps.Install();
  EXPECT_EQ(Run(b.at(1)), 1);
  EXPECT_EQ(rc.currentArticle, b.at(2));
  EXPECT_EQ(b.at(1)->flags & ArticleRead, 0);
}

TEST_F(JumpListTest, FrameFollowsTheLinesAndTheScreen) {
  // 30 lines of 29 bytes on 80x25: 21 rows from row 2; the width is held at what the 36-byte
  // title needs (34), so the list starts at column 40 - 17 = 23.
  TestBoard b(Roots(30, "title"));
  std::vector<std::string> screen;
  Steps steps;
  steps.Then([&] { screen = Screen(25); }, {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(b.at(1)), 0);
  ASSERT_EQ(screen.size(), 25u);
  const std::string first = "0001" + W("w") + "title";
  EXPECT_EQ(screen[1].substr(22, first.size()), first) << screen[1];
  EXPECT_EQ(screen[21].substr(22, 4), "0021");
  EXPECT_NE(screen[0].find(" ジャンプ先アーティクル選択メニュー "), std::string::npos) << screen[0];
  EXPECT_EQ(screen[22].substr(20, 2), "\x03\x06") << "bottom frame on row 23";
  EXPECT_EQ(screen[1].substr(20, 2), "\x05 ") << "left frame two columns before the list";
}

TEST_F(JumpListTest, LongLinesAreCutToTheScreenLessEight) {
  // Titles of 54 bytes make 78-byte lines: the list is 72 columns wide from column 4.
  TestBoard b(Roots(3, std::string(54, 't')));
  std::string row;
  Steps steps;
  steps.Then([&] { row = hl::rowText(12); }, {KeyEsc});
  steps.Install();
  EXPECT_EQ(Run(b.at(2)), 0);
  // Three lines: height 3, top 12 - 1 = 11; line 2 in row 12.
  EXPECT_EQ(row.substr(3, 72), "0002" + W("w") + std::string(48, 't')) << row;
  EXPECT_EQ(row.substr(75, 2), " \x05");
}

TEST_F(JumpListTest, ScrollsInsideItsFrame) {
  TestBoard b(Roots(30, "title"));
  std::string top, bottom;
  Steps steps;
  // With 30 lines in 21 rows the last possible top line is 30 - 21 + 1 = 10, where the paging
  // stops.
  steps.Then(nullptr, {KeyPgDn, KeyPgDn})
      .Then(
          [&] {
            top = hl::rowText(2).substr(22, 4);
            bottom = hl::rowText(22).substr(22, 4);
          },
          {KeyEnter});
  steps.Install();
  EXPECT_EQ(Run(b.at(1)), 1);
  EXPECT_EQ(top, "0010");
  EXPECT_EQ(bottom, "0030");
  EXPECT_EQ(rc.currentArticle, b.at(30));
}

TEST_F(JumpListTest, FailingToBuildTheListGivesMinusOne) {
  TestBoard b({{1, -1}, {2, -1}});
  // The failure pane waits for a key, so one is supplied whenever the queue is empty.
  hl::onEmpty([] { hl::pushKey(KeyEsc); });
  mem::FailAfter(0);
  int r = Run(b.at(2));
  mem::FailAfter(-1);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(rc.currentArticle, b.at(2));
}

}  // namespace
