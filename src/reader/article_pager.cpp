// The article browser loop: one article on the whole screen, a status line on row 1 and the
// text below it. Keys that only move the text (and help, shell, resume) are served here; every
// other command key ends the loop and is carried out by the viewer.
#include "reader/article_pager.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "app/context.h"
#include "output/resume_file.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/key_codes.h"
#include "screen/help.h"
#include "screen/key_wait.h"
#include "screen/menu.h"
#include "screen/panes.h"
#include "screen/relayout.h"

namespace {

const char* const kViewerHelpLines[] = {
    "  ２、↓      　　：アーティクルのダウンスクロール  ",
    "  ８、↑      　　：アーティクルのアップスクロール  ",
    "  ３、Page Up　　 ：次ページ",
    "  １、Page Down　 ：前ページ",
    "  ６、→、５、ﾘﾀｰﾝ：子アーティクルへ移動",
    "  ４、←、ＢＳ　　：親アーティクルへ移動",
    "  ９　　　　　　　：次アーティクルへ移動",
    "  ７　　　　　　　：前アーティクルへ移動",
    "  Ｂ、ｂ　　　　　：ボードの移動",
    "  Ｍ、ｍ　　　　  ：マーキングの設定／解除",
    "  Ｗ、ｗ　　　　　：新規書き込みの作成",
    "  Ｒ、ｒ　　　　　：レスポンスの作成",
    "  Ｓ、ｓ　　　　　：未読アーティクルの保存",
    "  Ｊ、ｊ　　　　　：指定アーティクルへジャンプ",
    "  Ｐ、ｐ　　　　　：アーティクルの印刷",
    "　Home    　　　　：ボスが来た！",
    "  ！　　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動",
    "  ？、Help(End) 　：ヘルプメッセージの表示",
    "  Ｘ、ｘ      　　：終了（レジューム）",
    "  Ｑ、ｑ、ESC 　　：終了（ノーマル）",
};
const HelpText kViewerHelp = {static_cast<int>(sizeof kViewerHelpLines / sizeof kViewerHelpLines[0]),
                              kViewerHelpLines};

constexpr char kRuler[] = "|････1････2････3････4････5････6････7････8････9････|";
constexpr int kRulerColumn = 19;

// Black text on a coloured background, as the status line uses them.
constexpr int kOnBlue = 0x10, kOnGreen = 0x20, kOnCyan = 0x30, kOnRed = 0xC0, kOnYellow = 0xE0,
              kOnWhite = 0xF0;

int NeighbourColor(const Article* n) {
  if (n->flags & ArticleMarked) return kOnGreen;
  if (n->flags & ArticleRead) return kOnCyan;
  if (n->flags & ArticleAttention) return kOnYellow;
  return kOnWhite;
}

void Put(const char* s, int attr) {
  con::textattr(attr);
  con::cputs(s);
}

int LineAttr(const MenuLine* l) { return l->bg * 16 + l->fg; }

// The text area: rows 2 to the last, the full width (so that a line delete or insert there is a
// terminal scroll, not a repaint).
struct TextArea {
  ReaderContext* rc;
  int rows;  // T
  void select() const { con::window(1, 2, rc->screenCols, rc->screenRows); }
  void paintRow(int row, const MenuLine* l) const {
    con::gotoxy(1, row);
    con::textattr(LineAttr(l));
    con::cputs(l->text.c_str());
  }
};

// Scrolling never lets the bottom cell of the area scroll the window.
struct NoAutoScroll {
  bool was = con::wscroll();
  NoAutoScroll() { con::setwscroll(false); }
  ~NoAutoScroll() { con::setwscroll(was); }
};

void ScrollForward(const TextArea& area, MenuLine*& top, int n) {
  NoAutoScroll guard;
  for (int i = 0; i < n; ++i) {
    MenuLine* below = SkipLines(top, area.rows);
    if (!below) break;
    con::gotoxy(1, 1);
    con::textattr(0x0F);
    con::delline();
    area.paintRow(area.rows, below);
    top = top->next;
  }
}

void ScrollBack(const TextArea& area, MenuLine*& top, int n) {
  NoAutoScroll guard;
  for (int i = 0; i < n; ++i) {
    if (!top->prev) break;
    top = top->prev;
    con::gotoxy(1, 1);
    con::textattr(0x0F);
    con::insline();
    area.paintRow(1, top);
  }
}

void Paint(const TextArea& area, MenuLine* first) {
  NoAutoScroll guard;
  con::textattr(0x0F);
  con::clrscr();
  MenuLine* l = first;
  for (int row = 1; l && row <= area.rows; ++row, l = l->next) area.paintRow(row, l);
}

}  // namespace

MenuLine* SkipLines(MenuLine* line, int n) {
  for (int i = 0; line && i < n; ++i) line = line->next;
  return line;
}

void DrawArticleStatus(ReaderContext* rc) {
  con::window(1, 1, rc->screenCols, rc->screenRows);
  {
    NoAutoScroll guard;
    con::gotoxy(1, 1);
    con::textattr(kOnCyan);
    con::cputs(std::string(rc->screenCols, ' ').c_str());
  }
  const Article* a = rc->currentArticle;
  if (!a) return;
  con::gotoxy(1, 1);
  if (a->flags & ArticleRead)
    Put((a->flags & ArticleMarked) ? " Mark " : " 読了 ", (a->flags & ArticleMarked) ? kOnGreen : kOnCyan);
  else
    Put(" 未読 ", (a->flags & ArticleAttention) ? kOnYellow : kOnWhite);
  if (a->flags & ArticlePrinted)
    Put(" 印刷済 ", kOnCyan);
  else
    Put(" 未印刷 ", kOnWhite);
  const bool root = a->flags & ArticleRoot;
  Put("△", (root || !a->threadPrev) ? kOnBlue : NeighbourColor(a->threadPrev));
  const Article* after = a->threadNext;
  Put("▽", (!after || (after->flags & ArticleRoot)) ? kOnBlue : NeighbourColor(after));
  Put(kRuler, kOnCyan);
  // The position is worked out in 64 bits: logs beyond 40 MB would overflow 32.
  int m = 0;
  if (a->logSize > 0 && a->offset > 0) {
    int64_t share = a->offset * 50 / a->logSize;
    m = share > 50 ? 50 : static_cast<int>(share);
  }
  con::gotoxy(kRulerColumn + m, 1);
  con::textattr(kOnRed);
  con::putch('*');
}

int PageArticle(ReaderContext* rc, MenuLine* first, const RecutLines& recut) {
  TextArea area{rc, rc->screenRows - 1};
  DrawArticleStatus(rc);
  area.select();
  Paint(area, first);
  MenuLine* top = first;
  // A size change: the lines cut again for the new width, the same line of the article at the
  // top, the status line and the text painted for the new size.
  Relayout again([&](ScreenState*) {
    if (recut) {
      if (MenuLine* t = recut(top)) top = t;
    }
    area.rows = rc->screenRows - 1;
    DrawArticleStatus(rc);
    area.select();
    Paint(area, top);
  });

  if (rc->flags & FlagResume) {
    if (rc->flags & FlagVerbose) {
      std::string msg = text::Format(" レジュームしました %02d/%02d/%02d,%02d:%02d:%02d ", rc->resumeTime[0],
                                     rc->resumeTime[1], rc->resumeTime[2], rc->resumeTime[3],
                                     rc->resumeTime[4], rc->resumeTime[5]);
      InformPane(rc, msg.c_str());
      area.select();
    }
    rc->flags &= ~FlagResume;
  }

  con::_setcursortype(0);
  for (;;) {
    uint16_t key = WaitKey(rc);
    const int page = rc->screenRows - 2;
    if (key < 256 && std::islower(key)) key = static_cast<uint16_t>(std::toupper(key));
    rc->lastKey = key;
    switch (key) {
      case '2':
      case KeyDown:
        ScrollForward(area, top, 1);
        break;
      case '3':
      case KeyPgUp:
        ScrollForward(area, top, rc->scrollLines);
        break;
      case KeyDown | KeyShifted:
        ScrollForward(area, top, 4);
        break;
      case KeyPgUp | KeyShifted:
        ScrollForward(area, top, page);
        break;
      case '8':
      case KeyUp:
        ScrollBack(area, top, 1);
        break;
      case KeyWheelDown:
        ScrollForward(area, top, 3);
        break;
      case KeyWheelUp:
        ScrollBack(area, top, 3);
        break;
      case '1':
      case KeyPgDn:
        ScrollBack(area, top, rc->scrollLines);
        break;
      case KeyUp | KeyShifted:
        ScrollBack(area, top, 4);
        break;
      case KeyPgDn | KeyShifted:
        ScrollBack(area, top, page);
        break;
      case '?':
      case KeyEnd: {
        const int savedTop = rc->menuTop, savedLeft = rc->menuLeft;
        rc->menuTop = 1;
        rc->menuLeft = 2;
        con::window(1, 1, rc->screenCols, rc->screenRows);
        ShowHelp(rc, &kViewerHelp);
        rc->menuTop = savedTop;
        rc->menuLeft = savedLeft;
        area.select();
        break;
      }
      case '!':
        con::window(1, 1, rc->screenCols, rc->screenRows);
        RunUserShell(rc);
        area.select();
        break;
      case 'X': {
        // The resume writer learns from this record that the viewer is open.
        Menu art;
        std::snprintf(art.name, sizeof art.name, "ART");
        Menu* outer = rc->currentMenu;
        rc->currentMenu = &art;
        int r = WriteResumeFile(rc);
        rc->currentMenu = outer;
        if (r == 0) {
          rc->lastKey = 'X';
          return 'X';
        }
        rc->lastKey = 'X';
        area.select();
        con::_setcursortype(0);
        break;
      }
      case KeyBS:
      case '4':
      case KeyLeft:
        return '4';
      case KeyEnter:
      case '5':
      case '6':
      case KeyRight:
        return '6';
      case KeyEnter | KeyShifted:
        return key;
      case KeyEsc:
      case '7':
      case '9':
      case 'B':
      case 'J':
      case 'M':
      case 'P':
      case 'Q':
      case 'R':
      case 'S':
      case 'W':
        return key;
      default:
        break;
    }
  }
}
