// Help panes (nested, with the help of help and its jokes) and the shell.
#include "screen/help.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "screen/screen_state.h"
#include "platform/command.h"
#include "platform/memory.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/menu.h"
#include "screen/panes.h"
#include "screen/relayout.h"

namespace {

const char* const HelpOfHelpLines[] = {
    "　Home    　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動  ",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "  Ｑ、ESC 　　　：メニューの終了",
    "････････････････････････････････････････････････ ",
    // Who we are, where problems and requests go, and the licence.
    "  revuva  ＺＮＢ 通信ログのオフラインリーダー",
    "  不具合のご報告、ご意見・ご要望は",
    "  本プロジェクトの課題管理（issue）へ",
    "  お寄せ下さい。",
    "････････････････････････････････････････････････ ",
    "  ライセンス：MIT License",
    "  自由に使用・改変・再配布できます。",
};
const HelpText HelpOfHelp = {12, HelpOfHelpLines};

const char* const Joke3Lines[] = {"", "  ３回も押しとるぞぉ！ おめえも好きだなぁ　(ｰ｡ｰ  ", ""};
const char* const Joke4Lines[] = {"", "　４回目だぞ　いい加減にしたらどうだ？　(-\"-)  ", ""};
const char* const Joke5Lines[] = {"", "　　　　　　　　  ５回目だ！　", "",
                                  "  次に押したらどうなるか判ってるんだろうな？　(-_-ﾒ) ", ""};
const char* const Joke6Lines[] = {"", "　 チュ、ドーン！　☆　ピカッ！　☆　", "",
                                  "　 　のデザイン募集中で～す。＼(^o^)／　", ""};
const HelpText JokeHelp[4] = {{3, Joke3Lines}, {3, Joke4Lines}, {5, Joke5Lines}, {5, Joke6Lines}};

// Open help panes, 0 when none is open.
int helpNesting = 0;

struct Nesting {
  int level;
  Nesting() : level(++helpNesting) {}
  ~Nesting() { helpNesting = level - 1; }
};

// The shell could not be run at all, as opposed to ending with the status of the user's last
// command (an interactive shell passes that on through `exit`, 127 after a command not found):
// 126 and 127 mean "not started" only when the shell named by a path is no program we may run.
bool ShellDidNotStart(int status, const std::string& shell) {
  if (status == -1) return true;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 126 && WEXITSTATUS(status) != 127)) return false;
  return shell.find('/') == std::string::npos || access(shell.c_str(), X_OK) != 0;
}

}  // namespace

void ShowHelp(ScreenState* rc, const HelpText* help) {
  if (!help || help->count <= 0) {
    InformPane(rc, "ヘルプメッセージがありません");
    return;
  }
  int width = static_cast<int>(rc->helpTitle.size());
  for (int i = 0; i < help->count; ++i) {
    int len = static_cast<int>(strlen(help->lines[i]));
    if (len > width) width = len;
  }

  std::vector<MenuLine> lines;
  bool built = mem::Available(sizeof(MenuLine) * static_cast<size_t>(help->count));
  if (built) {
    try {
      lines.resize(static_cast<size_t>(help->count));
      for (int i = 0; i < help->count; ++i) {
        lines[i].fg = 15;
        lines[i].bg = 0;
        lines[i].text = help->lines[i];
      }
    } catch (const std::bad_alloc&) {
      built = false;
    }
  }
  if (!built) {
    lines.clear();
    ErrorPane(rc, "メモリー不足（メニュー作成）");
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
    lines[i].prev = i > 0 ? &lines[i - 1] : nullptr;
  }

  Nesting nesting;
  const int n = nesting.level;
  static const char plainFooter[] = "  何かキーを押して下さい  ";
  static const char cutFooter[] = "  何かキーを押して下さい［続きあり］  ";

  Menu md;
  md.kind = MenuKind::Help;
  md.flags = MenuDisplayOnly;
  md.lineCount = help->count;
  md.width = width;
  md.startIndex = 0;
  md.title = rc->helpTitle.c_str();
  md.footer = plainFooter;
  md.firstLine = &lines[0];
  md.help = &HelpOfHelp;
  auto centre = [help, width](ScreenState* rc, Menu* md) {
    md->footer = plainFooter;
    if (help->count > rc->screenRows - 2) {
      md->height = rc->screenRows - 2;
      md->top = 2;
      md->footer = cutFooter;
    } else {
      md->height = help->count;
      md->top = rc->screenRows / 2 - help->count / 2;
      if (md->top < 2) md->top = 2;
    }
    md->left = rc->screenCols / 2 - width / 2;
  };
  if (n == 1) {
    centre(rc, &md);
    md.relayout = centre;
  } else {
    md.height = help->count;
    md.top = rc->menuTop + 1;
    md.left = rc->menuLeft + 2;
    if (n >= 3 && n <= 6) md.help = &JokeHelp[n - 3];
  }
  RunMenu(rc, &md);
}

int RunUserShell(ScreenState* rc) {
  SavedArea ws;
  if (SaveWholeScreen(rc, &ws) != 0) return 1;
  con::window(1, 1, rc->screenCols, rc->screenRows);
  con::normvideo();
  con::clrscr();
  con::_setcursortype(2);
  con::gotoxy(1, 1);
  con::print("Exit で REVUVA へ復帰します。\n");
  con::flush();

  const std::string shell = command::UserShell();
  int status = con::runCommand(command::Quote(shell));
  if (ShellDidNotStart(status, shell)) {
    std::string msg = text::ForDisplay(shell) + " の起動が出来ません";
    ErrorPane(rc, msg.c_str());
  }

  con::_setcursortype(0);
  // The user may have resized the terminal meanwhile: the screens are then laid out again for
  // the new size, and the copy from before, which no longer fits, is not put back.
  con::refreshSize();
  if (CheckResize(rc)) return 0;
  con::window(1, 1, rc->screenCols, rc->screenRows);
  RestoreWindow(&ws);
  return 0;
}
