// A screen of the console layer on its own, for the terminal tests: a row holding every kind of
// cell, then keys shown as they are decoded, until q.
//   e2eprog_render KEYLOG [COMMAND]
// Every key taken is appended to KEYLOG as "word shift"; c runs COMMAND through runCommand;
// l fills a list window and scrolls it by one line.
#include <cstdio>
#include <string>

#include "platform/text.h"
#include "screen/console.h"

static void at(int x, int y, const char* s, int attr = 7) {
  con::textattr(attr);
  con::gotoxy(x, y);
  con::cputs(s);
}

int main(int argc, char** argv) {
  text::InitLocale();
  std::string why;
  if (!con::startTerminal(&why)) {
    text::Err(why + "\n");
    return 2;
  }
  con::enterFullScreen();
  con::_setcursortype(0);
  con::normvideo();
  con::clrscr();
  at(1, 1, "READY");
  // The test row: ASCII, half-width katakana, kanji, box drawing, frame bytes, an ESC.
  at(1, 3, "AB");
  at(5, 3, "ｶﾀｶﾅ");
  at(10, 3, "漢字");
  at(16, 3, "┃┣┗");
  con::gotoxy(24, 3);
  for (int b = 1; b <= 6; ++b) con::putch(b);
  con::gotoxy(31, 3);
  con::putch(0x1b);
  con::putch('Z');
  at(34, 3, "END");
  at(1, 4, "BLUE", 0x1E);
  at(6, 4, "BRIGHTBG", 0xC0);
  at(1, 5, "KEY -");
  FILE* log = argc > 1 ? fopen(argv[1], "a") : nullptr;
  for (;;) {
    uint16_t k = con::bioskey(0);
    int shift = con::bioskey(2) & 3 ? 1 : 0;
    if (log) {
      fprintf(log, "%04X %d\n", k, shift);
      fflush(log);
    }
    at(1, 5, text::Format("KEY %04X %d   ", k, shift).c_str());
    if (k == 'q') break;
    if (k == 'c' && argc > 2) {
      int st = con::runCommand(argv[2]);
      at(1, 6, text::Format("RAN %d", st).c_str());
    }
    if (k == 'l') {
      con::window(1, 8, 80, 25);
      con::normvideo();
      con::clrscr();
      for (int i = 1; i <= 18; ++i) at(1, i, text::Format("list line %02d", i).c_str());
      con::gotoxy(1, 1);
      con::delline();
      at(1, 18, "list line 19");
      con::window(1, 1, 80, 25);
    }
  }
  if (log) fclose(log);
  con::endTerminal();
  printf("render done\n");
  return 0;
}
