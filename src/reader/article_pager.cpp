// The article browser loop: one article on the whole screen, a status line on row 1 and the
// text below it. Keys that only move the text (and help, shell, resume) are served here; every
// other command key ends the loop and is carried out by the viewer.
#include "reader/article_pager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "app/context.h"
#include "output/resume_file.h"
#include "platform/text.h"
#include "screen/console.h"
#include "screen/keep_screen_state.h"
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

ArticleMarks* g_marks = nullptr;

// Search matches in the text: every one in reverse video, the one N went to last in yellow.
constexpr int kMatchAttr = 0x70, kCurrentMatchAttr = 0xE0;

struct Matches {
  std::vector<MenuLine*> lines;  // the article's lines in order
  std::unordered_map<const MenuLine*, size_t> index;
  std::vector<LineMarks> marks;  // per line; empty without search results
  size_t line = 0, range = 0;    // the current match

  bool any() const { return line < marks.size(); }
  const LineMarks* of(const MenuLine* l) const {
    auto it = index.find(l);
    return it == index.end() || it->second >= marks.size() ? nullptr : &marks[it->second];
  }
  // From (line, range) on, the first match (the start of one cut by the edge); false when none
  // is left.
  bool seek(size_t fromLine, size_t fromRange) {
    for (size_t i = fromLine; i < marks.size(); ++i, fromRange = 0)
      for (size_t k = fromRange; k < marks[i].size(); ++k)
        if (!marks[i][k].continued) {
          line = i;
          range = k;
          return true;
        }
    return false;
  }
  // Whether span k of line i belongs to the current match.
  bool current(size_t i, size_t k) const {
    if (!any()) return false;
    if (i == line) return k == range;
    return i == line + 1 && k == 0 && marks[i][0].continued && range + 1 == marks[line].size();
  }
};

// The text area: rows 2 to the last, the full width (so that a line delete or insert there is a
// terminal scroll, not a repaint).
struct TextArea {
  ReaderContext* rc;
  int rows;  // T
  const Matches* matches = nullptr;
  void select() const { con::window(1, 2, rc->screenCols, rc->screenRows); }
  void paintRow(int row, const MenuLine* l) const {
    con::gotoxy(1, row);
    con::textattr(LineAttr(l));
    con::cputsText(l->text.c_str());
    const LineMarks* m = matches ? matches->of(l) : nullptr;
    if (!m) return;
    const size_t index = matches->index.at(l);
    for (size_t k = 0; k < m->size(); ++k) {
      const int from = (*m)[k].from, to = (*m)[k].to;
      if (from < 0 || to > static_cast<int>(l->text.size()) || from >= to) continue;
      con::gotoxy(from + 1, row);
      con::textattr(matches->current(index, k) ? kCurrentMatchAttr : kMatchAttr);
      con::cputsText(l->text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)).c_str());
    }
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

void PaintArticlePage(ReaderContext* rc, MenuLine* top) {
  TextArea area{rc, rc->screenRows - 1};
  DrawArticleStatus(rc);
  area.select();
  Paint(area, top);
}

void SetArticleMarks(ArticleMarks* marks) { g_marks = marks; }
ArticleMarks* CurrentArticleMarks() { return g_marks; }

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
  else Put(" 未読 ", (a->flags & ArticleAttention) ? kOnYellow : kOnWhite);
  if (a->flags & ArticlePrinted) Put(" 印刷済 ", kOnCyan);
  else Put(" 未印刷 ", kOnWhite);
  const bool root = a->flags & ArticleRoot;
  Put("△", (root || !a->threadPrev) ? kOnBlue : NeighbourColor(a->threadPrev));
  const Article* after = a->threadNext;
  Put("▽", (!after || (after->flags & ArticleRoot)) ? kOnBlue : NeighbourColor(after));
  Put(kRuler, kOnCyan);
  // The position is worked out in 64 bits: logs beyond 40 MB would overflow 32.
  int m = 0;
  if (a->logSize() > 0 && a->offset > 0) {
    int64_t share = a->offset * 50 / a->logSize();
    m = share > 50 ? 50 : static_cast<int>(share);
  }
  con::gotoxy(kRulerColumn + m, 1);
  con::textattr(kOnRed);
  con::putch('*');
}

int PageArticle(ReaderContext* rc, MenuLine* first, const RecutLines& recut) {
  TextArea area{rc, rc->screenRows - 1};
  Matches matches;
  MenuLine* top = first;
  // Opened from search results: the first match near the top, as far as the text can scroll.
  auto topFor = [&](size_t line) {
    size_t most =
        matches.lines.size() > static_cast<size_t>(area.rows) ? matches.lines.size() - area.rows : 0;
    return matches.lines[std::min(line > 2 ? line - 2 : 0, most)];
  };
  if (g_marks && rc->currentArticle) {
    for (MenuLine* l = first; l; l = l->next) {
      matches.index[l] = matches.lines.size();
      matches.lines.push_back(l);
    }
    matches.marks = g_marks->MarksOf(rc->currentArticle, rc->screenCols);
    matches.marks.resize(std::min(matches.marks.size(), matches.lines.size()));
    if (!matches.seek(0, 0)) matches.line = matches.marks.size();
    else top = topFor(matches.line);
    area.matches = &matches;
  }
  DrawArticleStatus(rc);
  area.select();
  Paint(area, top);
  // A size change: the lines cut again for the new width, the same line of the article at the
  // top, the status line and the text painted for the new size.
  Relayout again([&](ScreenState*) {
    if (recut) {
      if (MenuLine* t = recut(top)) {
        top = t;
        // The search marks were of the lines cut before, which are gone: made again.
        if (area.matches) {
          MenuLine* head = top;
          while (head->prev) head = head->prev;
          matches.lines.clear();
          matches.index.clear();
          for (MenuLine* l = head; l; l = l->next) {
            matches.index[l] = matches.lines.size();
            matches.lines.push_back(l);
          }
          matches.marks = g_marks->MarksOf(rc->currentArticle, rc->screenCols);
          matches.marks.resize(std::min(matches.marks.size(), matches.lines.size()));
          if (!matches.seek(0, 0)) matches.line = matches.marks.size();
        }
      }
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
        {
          KeepScreenState keep(rc, KeepListPlace);
          rc->menuTop = 1;
          rc->menuLeft = 2;
          con::window(1, 1, rc->screenCols, rc->screenRows);
          ShowHelp(rc, &kViewerHelp);
        }
        area.select();
        break;
      }
      case '!':
        con::window(1, 1, rc->screenCols, rc->screenRows);
        RunUserShell(rc);
        area.select();
        break;
      case 'X': {
        int r = WriteResumeFile(rc, ResumeFrom::Viewer);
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
      case 'N':
        // The next match of this article, else the viewer moves on to the next result.
        if (!g_marks) break;
        if (matches.any() && matches.seek(matches.line, matches.range + 1)) {
          size_t at = matches.index[top];
          if (matches.line < at || matches.line >= at + static_cast<size_t>(area.rows))
            top = topFor(matches.line);
          Paint(area, top);
          break;
        }
        return key;
      case '/':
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
