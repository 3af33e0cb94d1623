// The screen toolkit on its own in a real terminal: a full-screen menu of many lines with a help
// text, the clock, the boss key, the shutter, the shell, a pane, a question and a line input.
//   e2eprog_toolkit [--lines N] [--boss-file F | --boss-command C] [--shutter SECONDS]
//                   [--shutter-command C] [--pidfile F]
// Keys of every line: Esc and Q end; E shows an error pane; Y asks a question; V opens a line
// input field. After the end it prints what the menu gave, the last key and the screen size.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/screen_state.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/line_edit.h"
#include "screen/key_wait.h"
#include "screen/menu.h"
#include "screen/panes.h"

namespace {

std::string answers;  // what the question and the field gave, printed at the end

int ShowError(ScreenState* rc) {
  ErrorPane(rc, "テスト用のエラーです");
  return 0;
}

int AskQuestion(ScreenState* rc) {
  int yes = AskYesNo(rc, " 試験の質問ですか？ ", nullptr, nullptr);
  answers += text::Format("question %d\n", yes);
  return 0;
}

int EditField(ScreenState* rc) {
  SavedArea ws;
  ws.top = 8;
  ws.left = 5;
  ws.bottom = 10;
  ws.right = 76;
  if (SaveWindow(rc, &ws) != 0) return 0;
  MakeBorder(8, 6, 10, 75, nullptr, " 中止：ＥＳＣ ");
  con::textattr(15);
  con::gotoxy(8, 9);
  con::cputs("タイトル：");
  char buf[64] = "初期値";
  int n = EditLine(rc, buf, sizeof buf, 9, 18);
  RestoreWindow(&ws);
  answers += text::Format("field %d %s\n", n, buf);
  return 0;
}

const MenuKey LineKeys[] = {
    {KeyEsc, nullptr}, {'Q', nullptr}, {'E', ShowError}, {'Y', AskQuestion}, {'V', EditField},
};

const char* const HelpLines[] = {
    "",
    "  ↑↓       ：カーソルの移動",
    "  Ｅ         ：エラー表示の試験",
    "  Ｙ         ：質問の試験",
    "  Ｖ         ：行入力の試験",
    "  ！         ：シェルの起動",
    "  Ｑ、ESC    ：終了",
    "",
};
const HelpText Help = {8, HelpLines};

}  // namespace

int main(int argc, char** argv) {
  text::InitLocale();
  ScreenState rc;
  rc.shutterTime = -1;
  rc.shutterCommand = "\x7f";
  rc.helpTitle = " ヘルプ (ＤＯＳ／Ｖ,Ver４.７８) ";
  int lineCount = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string opt = argv[i], val = argv[i + 1];
    if (opt == "--lines") lineCount = atoi(val.c_str());
    else if (opt == "--boss-file") rc.flags |= FlagBossFile, rc.bossCommand = val;
    else if (opt == "--boss-command") rc.flags |= FlagBossCommand, rc.bossCommand = val;
    else if (opt == "--shutter") rc.shutterTime = atoi(val.c_str());
    else if (opt == "--shutter-command") rc.shutterCommand = val;
    else if (opt == "--pidfile") {
      FILE* f = fopen(val.c_str(), "w");
      if (f) {
        fprintf(f, "%d\n", static_cast<int>(getpid()));
        fclose(f);
      }
    }
  }
  if (lineCount < 1) lineCount = 1;

  std::string why;
  if (!con::startTerminal(&why)) {
    text::Err(why + "\n");
    return 2;
  }
  con::TextInfo ti;
  con::gettextinfo(&ti);
  rc.screenRows = ti.screenheight;
  rc.screenCols = ti.screenwidth;
  con::enterFullScreen();
  con::_setcursortype(0);
  con::normvideo();
  con::clrscr();

  std::vector<MenuLine> lines(static_cast<size_t>(lineCount));
  for (int i = 0; i < lineCount; ++i) {
    MenuLine& l = lines[i];
    // Long enough for the panes to stand on it, its characters starting on odd columns, so that
    // a pane's right edge cuts some of them.
    l.text = text::Format("%04d  項目の行です　ＺＮＢ　長い行の続きです。画面の右端まで続く行です", i + 1);
    l.fg = static_cast<uint8_t>(i % 5 == 0 ? 14 : 15);
    l.keys = LineKeys;
    l.keyCount = 5;
    l.data = &l;
    l.next = i + 1 < lineCount ? &lines[i + 1] : nullptr;
    l.prev = i > 0 ? &lines[i - 1] : nullptr;
  }
  Menu md;
  md.kind = MenuKind::List;
  md.flags = MenuFullScreen;
  md.lineCount = lineCount;
  md.firstLine = &lines[0];
  md.title = " ツールキット試験メニュー ";
  md.titleAttr = 0x30;
  md.help = &Help;
  int result = RunMenu(&rc, &md);
  con::endTerminal();
  text::Out(answers +
            text::Format("menu %d key %04X size %dx%d\n", result, rc.lastKey, rc.screenCols, rc.screenRows));
  return 0;
}
