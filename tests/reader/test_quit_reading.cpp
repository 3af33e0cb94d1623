// The end of reading on the headless console: the question, the print run and its commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/context.h"
#include "output/print_list.h"
#include "reader/quit_reading.h"
#include "reader/board_menu.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/headless.h"

namespace hl = con::headless;

namespace {

// Drives QuitReading through its print menu and final question, and checks the result,
// FlagPrintList, the list file and the commands that ran. The fixture makes a temporary directory
// with a print list in it and sets shell one-liners as print command and editor, which append
// their arguments to a record file. Keys hands over one stretch of keys whenever the queue runs
// dry, after letting the test look at the screen through ScreenHas. Recorded then tells what the
// commands were given.
bool ScreenHas(const std::string& cp932) {
  for (int y = 1; y <= 25; ++y)
    if (hl::rowText(y).find(cp932) != std::string::npos) return true;
  return false;
}

class QuitReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::start(80, 25);
    rc.screenCols = 80;
    rc.screenRows = 25;
    rc.shutterTime = -1;
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/revuva-quit.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // A response directory with a blank and shell characters in its name.
    rc.responsePath = dir + "/res dir;$x/";
    ASSERT_EQ(mkdir(rc.responsePath.c_str(), 0755), 0);
    list = rc.responsePath + "revuva.lst";
    std::ofstream(list) << "article\r\n";
    rc.flags |= FlagPrintList;
    record = dir + "/args";
    // Stand-in print command and editor: they write their arguments, one a line.
    rc.printCommand = "sh -c 'for a; do echo \"print:$a\"; done >>" + record + "' x";
    // The trailing x becomes $0 of the inner shell. The loop runs over the arguments after it, so
    // a path split at its blank would show up as two recorded lines.
    rc.editorPath = "sh -c 'for a; do echo \"edit:$a\"; done >>" + record + "' x";
    // The failure panes can name the shell, so a value inherited from the environment must not
    // reach the tests.
    unsetenv("COMSPEC");
    rc.boardMenuDepth = 1;  // the top-level board menu is open
  }
  void TearDown() override {
    hl::stop();
    rc.boardMenuDepth = 0;
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  // Sets the stretches but leaves next_ alone, so a second call in one test must reset it first.
  // The check gets the index of the stretch about to be typed and sees the screen before those
  // keys. Asking for more keys than were scripted throws OutOfKeys, which ends the test where it
  // would otherwise wait.
  void Keys(std::vector<std::vector<uint16_t>> stretches, std::function<void(size_t)> check = {}) {
    stretches_ = std::move(stretches);
    hl::onEmpty([this, check] {
      if (next_ >= stretches_.size()) throw hl::OutOfKeys{};
      if (check) check(next_);
      for (uint16_t k : stretches_[next_]) hl::pushKey(k);
      ++next_;
    });
  }
  std::string Recorded() {
    // If no command ran there is no record file, and the failed stream reads as an empty string.
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool ListExists() { return access(list.c_str(), F_OK) == 0; }

  ReaderContext rc;
  std::string dir, list, record;
  std::vector<std::vector<uint16_t>> stretches_;
  size_t next_ = 0;
};

TEST_F(QuitReadingTest, WithoutPrintedArticlesAsksAtOnce) {
  rc.flags &= ~FlagPrintList;
  bool asked = false, noMenu = true;
  Keys({{'Y'}}, [&](size_t) {
    asked = ScreenHas(" 終了しますか？ ");
    noMenu = !ScreenHas(" 印刷選択処理メニュー ");
  });
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(noMenu);
  EXPECT_EQ(rc.lastKey, 'Y');
}

TEST_F(QuitReadingTest, AnswerDecidesTheResult) {
  rc.flags &= ~FlagPrintList;
  struct Case {
    std::vector<uint16_t> keys;
    int result;
  } cases[] = {
      {{'Y'}, 1},    {{'y'}, 1}, {{'5'}, 1}, {{KeyEnter}, 1},          {{'N'}, 0},
      {{KeyEsc}, 0}, {{'Q'}, 0}, {{' '}, 0}, {{KeyDown, KeyEnter}, 0}, {{KeyDown, KeyUp, KeyEnter}, 1}};
  for (const Case& c : cases) {
    // The round before left next_ at 1, past the single stretch, and the handler would throw at
    // once.
    next_ = 0;
    Keys({c.keys});
    EXPECT_EQ(QuitReading(&rc), c.result) << "first key " << c.keys[0];
  }
}

TEST_F(QuitReadingTest, PopupClosesWithoutAQuestion) {
  rc.boardMenuDepth = 2;
  // Any wait for a key throws, so a result of 1 proves that neither menu nor question was shown.
  hl::onEmpty([] { throw hl::OutOfKeys{}; });
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_EQ(rc.flags & FlagPrintList, FlagPrintList);
}

TEST_F(QuitReadingTest, PrintRunsTheCommandOnTheQuotedListAndComesBack) {
  // The menu opens on print; one down is edit, two keep the file and three delete it. After a
  // print or an edit the menu returns, so a script needs a further choice to reach the question.
  bool menuShown = false, menuAgain = false, printSaid = false, keepSaid = false;
  // Print (a pane says so), then (menu again) end keeping the file (a pane says so), then yes.
  Keys({{KeyEnter}, {' '}, {KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}}, [&](size_t i) {
    if (i == 0) menuShown = ScreenHas(" 印刷選択処理メニュー ") && ScreenHas(" 印刷を実行 ");
    if (i == 1) printSaid = ScreenHas("sh で印刷しました -> " + dir.substr(0, 20));
    if (i == 2) menuAgain = ScreenHas(" 印刷選択処理メニュー ");
    if (i == 3) keepSaid = ScreenHas("印刷ファイルを残しました -> ");
  });
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_TRUE(menuShown);
  EXPECT_TRUE(printSaid);
  EXPECT_TRUE(menuAgain);
  EXPECT_TRUE(keepSaid);
  EXPECT_EQ(Recorded(), "print:" + list + "\n");
  EXPECT_EQ(rc.flags & FlagPrintList, 0);
  EXPECT_TRUE(ListExists());
  ASSERT_FALSE(hl::commands().empty());
  // The record shows the path arriving whole; this shows that single quotes did it, keeping the
  // blank, the semicolon and $x from the shell.
  EXPECT_NE(hl::commands()[0].find("'" + dir + "/res dir;$x/revuva.lst'"), std::string::npos);
}

TEST_F(QuitReadingTest, EditOpensTheListInTheEditor) {
  Keys({{KeyDown, KeyEnter}, {KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}});
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_EQ(Recorded(), "edit:" + list + "\n");
}

TEST_F(QuitReadingTest, DeleteRemovesTheListAndAsks) {
  bool asked = false, said = false;
  Keys({{KeyDown, KeyDown, KeyDown, KeyEnter}, {' '}, {'N'}}, [&](size_t i) {
    if (i == 1) said = ScreenHas("印刷ファイルを削除しました -> ");
    if (i == 2) asked = ScreenHas(" 終了しますか？ ");
  });
  EXPECT_EQ(QuitReading(&rc), 0);
  EXPECT_TRUE(said);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(ListExists());
  EXPECT_EQ(rc.flags & FlagPrintList, 0);
}

TEST_F(QuitReadingTest, DeleteOfAMissingListStillEnds) {
  // The delete choice finds no file, yet the flag is still cleared and the question still follows.
  unlink(list.c_str());
  Keys({{KeyDown, KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}});
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_EQ(rc.flags & FlagPrintList, 0);
}

TEST_F(QuitReadingTest, EscGoesToTheQuestionAndKeepsTheList) {
  bool asked = false;
  Keys({{KeyEsc}, {'N'}}, [&](size_t i) {
    if (i == 1) asked = ScreenHas(" 終了しますか？ ");
  });
  EXPECT_EQ(QuitReading(&rc), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(rc.flags & FlagPrintList, FlagPrintList);
  EXPECT_TRUE(ListExists());
  // Esc skips the print run but not the question, and leaves both flag and file for a later end of
  // reading.
  EXPECT_EQ(Recorded(), "");
}

TEST_F(QuitReadingTest, FailingCommandIsNamed) {
  // The pane is to show the command's last path part without its argument, plus the exit code.
  rc.printCommand = "/bin/false -x";
  bool paneShown = false;
  // Print (fails: error pane, any key), menu again: keep, then yes.
  Keys({{KeyEnter}, {' '}, {KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}}, [&](size_t i) {
    if (i == 1) paneShown = ScreenHas("false : 終了コード 1");
  });
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_TRUE(paneShown);
}

TEST_F(QuitReadingTest, WithoutAPrintCommandNothingIsRun) {
  rc.printCommand = " ";
  bool paneShown = false;
  Keys({{KeyEnter}, {' '}, {KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}}, [&](size_t i) {
    if (i == 1) paneShown = ScreenHas("/bin/sh : コマンドが指定されていません");
  });
  EXPECT_EQ(QuitReading(&rc), 1);
  EXPECT_TRUE(paneShown);
  // A blank command is turned down before anything reaches the shell, so the command log stays
  // empty.
  EXPECT_TRUE(hl::commands().empty());
}

TEST_F(QuitReadingTest, AListPathBeginningWithADashIsNeverAnOption) {
  // getcwd allocates the buffer itself when given null, hence the free at the end. The working
  // directory belongs to the whole process and is put back for the tests that follow.
  char* here = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  rc.responsePath = "-res/";
  ASSERT_EQ(mkdir("-res", 0755), 0);
  std::ofstream("-res/revuva.lst") << "article\r\n";
  Keys({{KeyEnter}, {' '}, {KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}});
  EXPECT_EQ(QuitReading(&rc), 1);
  // The added "./" keeps a command from reading "-res/..." as an option.
  EXPECT_EQ(Recorded(), "print:./-res/revuva.lst\n");
  ASSERT_EQ(chdir(here), 0);
  free(here);
}

TEST_F(QuitReadingTest, FailingCommandIsNamedEvenWithComspecSet) {
  // With COMSPEC set, the pane must still name the command that was not found and not the shell.
  setenv("COMSPEC", "/usr/bin/mysh", 1);
  rc.printCommand = "nosuchprinter-xyz";
  bool paneShown = false;
  Keys({{KeyEnter}, {' '}, {KeyDown, KeyDown, KeyEnter}, {' '}, {'Y'}}, [&](size_t i) {
    if (i == 1) paneShown = ScreenHas("nosuchprinter-xyz : No such file");
  });
  EXPECT_EQ(QuitReading(&rc), 1);
  unsetenv("COMSPEC");
  EXPECT_TRUE(paneShown);
}

TEST_F(QuitReadingTest, ScreenIsPutBackAfterTheRun) {
  con::window(1, 1, 80, 25);
  con::gotoxy(1, 12);
  con::cputs(" (0012) #01 雑談");
  std::string before = hl::rowText(12);
  // Keeps the file and answers no, so menu, pane and question have all come and gone when row 12
  // is compared.
  Keys({{KeyDown, KeyDown, KeyEnter}, {' '}, {'N'}});
  EXPECT_EQ(QuitReading(&rc), 0);
  EXPECT_EQ(hl::rowText(12), before);
}

}  // namespace
