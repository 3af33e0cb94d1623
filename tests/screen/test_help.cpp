// Help panes (nesting, cutting, out of memory) and the user's shell run from them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/help.h"
#include "screen/menu.h"
#include "menu_fixture.h"

namespace toolkit_test {
namespace {

// Runs the help panes, a menu with help and the user's shell on a headless screen. Keys are queued
// beforehand or pushed by a callback on each wait for input. Shots taken during those waits are
// then compared by row text, or with Masked as whole screens. Screen rows and columns count from 1
// but the strings in a shot from 0, hence the many "- 1" terms. Running out of memory is forced
// with mem::FailAfter, and the shell is picked through SHELL, which TearDown clears again.
class HelpTest : public ToolkitTest {
 protected:
  std::vector<std::string> texts;
  std::vector<const char*> ptrs;
  // The returned HelpText only points into texts and ptrs, so the whole vector is copied before
  // any c_str() is taken. A second call would leave an earlier HelpText dangling.
  HelpText Make(const std::vector<std::string>& lines) {
    texts = lines;
    ptrs.clear();
    for (const std::string& t : texts) ptrs.push_back(t.c_str());
    return HelpText{static_cast<int>(ptrs.size()), ptrs.data()};
  }
  void TearDown() override {
    unsetenv("SHELL");
    ToolkitTest::TearDown();
  }
};

const char HohFirst[] = "　Home    　　　：ボスが来た！";

TEST_F(HelpTest, SevenLevelsEachOnTopOfTheLastAndClosingBackUnchanged) {
  Start(120, 50);
  FillBackground();
  Shot start = shot();
  HelpText help = Make({"  the screen's own help  "});
  std::vector<Shot> level;
  std::vector<std::string> problems;
  // Waits 0 to 7 each see one more pane: '?' and End take turns opening the next, and Esc at wait
  // 7 closes the eighth. Waits 8 to 14 walk back down, so wait 8 must look like level[6] and wait
  // 14 like level[0]. A sixteenth wait means a pane too many and throws.
  OnEachWait([&](int n) {
    if (n < 8) {
      level.push_back(shot());
      hl::pushKey(n == 7 ? KeyEsc : (n % 2 ? KeyEnd : '?'));
    } else if (n < 15) {
      if (Masked(shot()) != Masked(level[14 - n])) problems.push_back("level " + std::to_string(15 - n));
      hl::pushKey('x');
    } else {
      throw hl::OutOfKeys{};
    }
  });
  ShowHelp(&rc, &help);
  // The message after << is evaluated only on failure, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(Masked(shot()), Masked(start));
  // Stops the test here, because the checks below index level[0] to level[7].
  ASSERT_EQ(level.size(), 8u);

  // Level 1: one line, in the middle: row 25, column 60 - width / 2 (the title is the widest).
  const int left1 = 60 - static_cast<int>(rc.helpTitle.size()) / 2;
  EXPECT_EQ(level[0].rows[25 - 1].substr(left1 - 1, 25), "  the screen's own help  ");
  // Each further level starts one row down and two columns right of the one below it.
  const char* first[8] = {nullptr, HohFirst, HohFirst, "", "", "", "", HohFirst};
  const char* second[8] = {nullptr,
                           "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動  ",
                           "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動  ",
                           "  ３回も押しとるぞぉ！ おめえも好きだなぁ　(ｰ｡ｰ  ",
                           "　４回目だぞ　いい加減にしたらどうだ？　(-\"-)  ",
                           "　　　　　　　　  ５回目だ！　",
                           "　 チュ、ドーン！　☆　ピカッ！　☆　",
                           "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動  "};
  for (int n = 1; n < 8; ++n) {
    // For the second pane (n = 1) the text starts on row 26 at left1 + 2; for the eighth (n = 7)
    // on row 32 at left1 + 14.
    const int top = 25 + n, left = left1 + 2 * n;
    const std::string a = first[n], b = second[n];
    EXPECT_EQ(level[n].rows[top - 1].substr(left - 1, a.size()), a) << "level " << n + 1;
    EXPECT_EQ(level[n].rows[top].substr(left - 1, b.size()), b) << "level " << n + 1;
    // One row above and two columns left of the text. For n = 1 that is row 25, column left1,
    // where the first pane's own line began, so this also shows that the new pane covers the old
    // one.
    EXPECT_EQ(level[n].rows[top - 2][left - 3], '\x01') << "level " << n + 1;
  }
  // Index 32 is row 33, the fourth text line of the sixth pane, whose text starts on row 30.
  EXPECT_NE(level[5].rows[25 + 5 + 2].find("次に押したらどうなるか判ってるんだろうな？"), std::string::npos);
  EXPECT_NE(level[6].rows[25 + 6 + 2].find("のデザイン募集中で～す。＼(^o^)／"), std::string::npos);
}

TEST_F(HelpTest, TheHelpOfHelpNamesTheProgramItsTrackerAndItsLicence) {
  Start(120, 50);
  HelpText help = Make({"x"});
  Shot s;
  OnEachWait([&](int n) {
    if (n == 0) hl::pushKey('?');
    else if (n == 1) {
      s = shot();
      // One Esc for the help of help, one for the pane beneath it.
      hl::pushKeys({KeyEsc, KeyEsc});
    } else throw hl::OutOfKeys{};
  });
  rc.helpTitle = " t ";
  ShowHelp(&rc, &help);
  std::string all;
  // The line break keeps a search from matching across the end of one row and the start of the
  // next.
  for (const std::string& r : s.rows) all += r + "\n";
  EXPECT_NE(all.find("revuva"), std::string::npos);
  EXPECT_NE(all.find("MIT"), std::string::npos);
  EXPECT_NE(all.find("課題管理"), std::string::npos);
  const std::string sep = "････････････････････････････････････････････････ ";
  size_t first = all.find(sep);
  // Must stop here when nothing is found: npos + sep.size() would wrap round to a small offset and
  // the next search would prove nothing.
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(all.find(sep, first + sep.size()), std::string::npos);  // the second separator
}

TEST_F(HelpTest, TwentyLinesOnATwentyFiveRowScreenStartOnRowTwo) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("help line " + std::to_string(i));
  HelpText help = Make(lines);
  Shot s;
  SnapThen(&s, {'x'});
  ShowHelp(&rc, &help);
  const int left = 40 - static_cast<int>(rc.helpTitle.size()) / 2;
  EXPECT_EQ(s.rows[0][left - 3], '\x01');
  EXPECT_EQ(s.rows[1].substr(left - 1, 11), "help line 0");
  EXPECT_EQ(s.rows[20].substr(left - 1, 12), "help line 19");
  EXPECT_NE(s.rows[21].find("  何かキーを押して下さい  "), std::string::npos);
  EXPECT_EQ(s.rows[21].find("［続きあり］"), std::string::npos);
  EXPECT_NE(s.rows[0].find(rc.helpTitle), std::string::npos);
}

TEST_F(HelpTest, TwentyLinesOnATwentyRowScreenAreCutWithTheMoreFooter) {
  Start(80, 20);
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("help line " + std::to_string(i));
  HelpText help = Make(lines);
  Shot s;
  SnapThen(&s, {'x'});
  ShowHelp(&rc, &help);
  const int left = 40 - static_cast<int>(rc.helpTitle.size()) / 2;
  EXPECT_EQ(s.rows[1].substr(left - 1, 11), "help line 0");
  EXPECT_EQ(s.rows[18].substr(left - 1, 12), "help line 17");
  EXPECT_NE(s.rows[19].find("  何かキーを押して下さい［続きあり］  "), std::string::npos);
  for (const std::string& r : s.rows) EXPECT_EQ(r.find("help line 18"), std::string::npos);
}

TEST_F(HelpTest, NoHelpSaysSo) {
  HelpText none{-1, nullptr};
  Shot s;
  SnapThen(&s, {'x'});
  ShowHelp(&rc, &none);
  EXPECT_NE(s.rows[10].find("ヘルプメッセージがありません"), std::string::npos);
}

TEST_F(HelpTest, OutOfMemoryForThePaneIsReported) {
  HelpText help = Make({"a", "b"});
  // Set after the text is built, so that the request made inside ShowHelp is the one that fails.
  mem::FailAfter(0);
  Shot s;
  SnapThen(&s, {'x'});
  ShowHelp(&rc, &help);
  EXPECT_NE(s.rows[9].find("メモリー不足（メニュー作成）"), std::string::npos);  // unframed: no copy either
}

const MenuKey EscOnly[] = {{KeyEsc, nullptr}};

TEST_F(HelpTest, ClosingAHelpPaneReturnsToTheMenuWithItsBarUnchanged) {
  HelpText help = Make({"  one  ", "  two  "});
  Lines l(Numbered(5), EscOnly, 1);
  Menu md;
  md.lineCount = l.count();
  md.firstLine = l.first();
  md.top = 5;
  md.left = 10;
  md.height = 5;
  md.width = 30;
  md.help = &help;
  std::vector<Shot> seen;
  // Both keys are used up before the first wait, so every shot has the bar on the third line,
  // index 2, which RunMenu returns at the end.
  hl::pushKeys({KeyDown, KeyDown});
  OnEachWait([&](int n) {
    seen.push_back(shot());
    if (n == 0) hl::pushKey(KeyEnd);
    else if (n == 1) {
      EXPECT_EQ(rc.menuTop, 5);  // the pane was placed from the list
      hl::pushKey(KeyEnter);     // closes the pane, not the menu
    } else if (n == 2) hl::pushKey(KeyEsc);
    else throw hl::OutOfKeys{};
  });
  EXPECT_EQ(RunMenu(&rc, &md), 2);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(Masked(seen[2]), Masked(seen[0]));
  // Proves that End did open a pane; without it the comparison above could pass with nothing
  // shown.
  EXPECT_NE(Masked(seen[1]), Masked(seen[0]));
  EXPECT_EQ(rc.currentMenu, &md);
}

TEST_F(HelpTest, ShellKeyInAHelpPaneKeepsThePaneOpen) {
  setenv("SHELL", "/bin/true", 1);
  HelpText help = Make({"  one  "});
  hl::pushKeys({'!', 'x'});
  ShowHelp(&rc, &help);
  ASSERT_EQ(hl::commands().size(), 1u);
  EXPECT_EQ(hl::commands()[0], "'/bin/true'");
  // If '!' had closed the pane, 'x' would still be in the queue.
  EXPECT_EQ(hl::pendingKeys(), 0u);
}

TEST_F(HelpTest, ShellRunsTheUsersShellAndPutsTheScreenBack) {
  setenv("SHELL", "/bin/true", 1);
  // Gives the cells known contents, so a screen that is not put back shows up in the comparison.
  FillBackground();
  Shot before = shot();
  rc.screenRows = 25;
  rc.screenCols = 80;
  EXPECT_EQ(RunUserShell(&rc), 0);
  ASSERT_EQ(hl::commands().size(), 1u);
  EXPECT_EQ(hl::commands()[0], "'/bin/true'");
  EXPECT_EQ(Masked(shot()), Masked(before));
  EXPECT_EQ(hl::cursorShape(), 0);
  EXPECT_EQ(rc.screenRows, 25);
  EXPECT_EQ(rc.screenCols, 80);
}

TEST_F(HelpTest, AShellEndingWithTheStatusOfTheLastCommandIsNoFailure) {
  setenv("SHELL", "/bin/false", 1);
  EXPECT_EQ(RunUserShell(&rc), 0);  // no pane waits for a key
}

TEST_F(HelpTest, AShellLeftAfterACommandNotFoundIsNoFailure) {
  // `exit` after a mistyped command passes 127 on: the shell did run.
  char path[] = "/tmp/revuva-shell-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char script[] = "#!/bin/sh\nexit 127\n";
  ASSERT_EQ(write(fd, script, sizeof script - 1), static_cast<ssize_t>(sizeof script - 1));
  // Closed before the run, since Linux refuses to execute a file that is still open for writing.
  close(fd);
  // mkstemp creates the file without execute permission.
  chmod(path, 0700);
  setenv("SHELL", path, 1);
  EXPECT_EQ(RunUserShell(&rc), 0);  // no pane waits for a key
  unlink(path);
}

TEST_F(HelpTest, AShellThatCannotStartIsReportedByItsName) {
  setenv("SHELL", "/nonexistent/shell", 1);
  Shot s;
  SnapThen(&s, {'x'});
  // The result is 0 even here; only the pane tells of the failure, and 'x' closes it.
  EXPECT_EQ(RunUserShell(&rc), 0);
  EXPECT_NE(s.rows[10].find("/nonexistent/shell の起動が出来ません"), std::string::npos);
}

TEST_F(HelpTest, ShellWithoutAScreenCopyDoesNotStart) {
  setenv("SHELL", "/bin/true", 1);
  mem::FailAfter(0);
  hl::pushKey('x');
  // Without a copy the screen could not be put back, so the call gives 1 and no command is
  // recorded.
  EXPECT_EQ(RunUserShell(&rc), 1);
  EXPECT_TRUE(hl::commands().empty());
}

}  // namespace
}  // namespace toolkit_test
