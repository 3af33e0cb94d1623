// The thread-tree screen of one board.
#include "reader/tree_screen.h"

#include <cstring>
#include <string>

#include "app/context.h"
#include "app/selection.h"
#include "platform/sjis.h"
#include "reader/tree_lines.h"
#include "screen/key_codes.h"
#include "screen/menu.h"

namespace {

// Shows one board's articles as a menu of tree lines and runs it until a closing key.
// RunTreeScreen builds the title and lines, picks the starting line and hands both to RunMenu
// through a Menu on its own stack. The refresh, recolour and relayout hooks work on that same
// Menu, the first two reaching it through rc->currentMenu. Lines and title must therefore outlive
// the loop; the lines are freed only after it.
const char* const kTreeHelpLines[] = {
    "",
    "  ↓、２　      ：ツリーのダウンスクロール  ",
    "  ↑、８　      ：ツリーのアップスクロール  ",
    "  Page/Roll Up　：ツリーのページアップ",
    "  Page/Roll Down：ツリーのページダウン",
    "  ﾘﾀｰﾝ、５　　　：ツリーの決定",
    "",
    "  Ｂ、ｂ　　　　：ボードの移動",
    "  Ｃ、ｃ　　　　：読了フラグのクリアー",
    "  Ｍ、ｍ　　　  ：全マーキングの解除",
    "  Ｗ、ｗ　　　　：新規書き込みの作成",
    "  Ｒ、ｒ　　　　：レスポンスの作成",
    "  Ｘ、ｘ      　：終了（レジューム）",
    "",
    "　Home  　　　　：ボスが来た！",
    "  ！　　　　　　：Ｄｏｓ－Ｓｈｅｌｌの起動",
    "  ？、Help(End) ：ヘルプメッセージの表示",
    "  Ｑ、ｑ、ESC 　：メニューの終了",
    "",
};
const HelpText kTreeHelp{static_cast<int>(sizeof kTreeHelpLines / sizeof kTreeHelpLines[0]), kTreeHelpLines};

constexpr char kLegend[] = " 白:未読  黄:注目  緑:ﾏｰｸ  水:読了";

// Keys after which the tree screen ends; with any other the menu opens again on the same lines.
bool EndsTree(uint16_t key) {
  switch (key) {
    case KeyEnter:
    case KeyEsc:
    case '5':
    case 'Q':
    case 'X':
    case 'Y':
    case KeyDown:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string MakeTreeTitle(const ReaderContext* rc, const Board* board) {
  const std::string& name = board->name;
  std::string title = "［";
  title += name;
  title += "］";
  title += kLegend;
  // Signed, so a name longer than the row gives a negative width and no padding instead of a huge
  // unsigned count. The brackets take four bytes, so a padded title ends eight columns short of
  // the row: with 80 columns and a 10-byte name, width is 58 and the title 72 bytes.
  long width = static_cast<long>(rc->screenCols) - static_cast<long>(name.size()) - 12;
  size_t legend = sizeof kLegend - 1;
  if (width > static_cast<long>(legend)) title.append(static_cast<size_t>(width) - legend, ' ');
  // A long board name would run past the row: cut where a character ends, a blank standing in
  // for the first byte of a character that does not fit.
  size_t limit = rc->screenCols > 1 ? static_cast<size_t>(rc->screenCols - 1) : 0;
  if (title.size() > limit) {
    title = sjis::CutToBytesTrailChecked(title, limit);
    title.resize(limit, ' ');
  }
  return title;
}

int RunTreeScreen(ReaderContext* rc) {
  Board* board = SelectedBoard(rc);
  Board* outer = rc->currentBoard;
  if (!board) return -1;
  rc->currentBoard = board;
  rc->currentArticle = board->firstArticle;

  std::string title = MakeTreeTitle(rc, board);
  int count = 0;
  MenuLine* lines = BuildTreeLines(rc, board->firstArticle, &count);
  // Null also comes back for a board without articles, so an empty board ends here with -1.
  if (!lines) {
    rc->currentBoard = outer;
    return -1;
  }

  int start = 0;
  // A resume number found in no line leaves start at 0. Without a number FlagResume is dropped,
  // since RefreshTreeMenu does nothing while it is set.
  if (rc->resumeArticle != 0) {
    int i = 0;
    for (MenuLine* l = lines; l; l = l->next, ++i) {
      if (LineArticle(l)->number == rc->resumeArticle) {
        start = i;
        break;
      }
    }
  } else {
    rc->flags &= ~FlagResume;
  }

  Menu md;
  md.kind = MenuKind::ThreadTree;
  md.flags = MenuFullScreen;
  md.lineCount = count;
  md.top = 1;
  md.left = 1;
  md.height = -1;
  md.width = -1;
  md.startIndex = start;
  md.titleAttr = 0x30;
  md.title = title.c_str();
  md.footer = nullptr;
  md.refresh = (rc->flags & FlagNoNextBoard) ? nullptr : ReaderAction<RefreshTreeMenu>;
  md.afterAction = ReaderAction<RecolorTreeLines>;
  md.help = &kTreeHelp;
  md.firstLine = lines;
  // Assigning title may move its buffer, so the menu's pointer has to be taken again.
  md.relayout = [&title, board](ScreenState* s, Menu* m) {
    title = MakeTreeTitle(static_cast<ReaderContext*>(s), board);
    m->title = title.c_str();
  };

  for (;;) {
    int r = RunMenu(rc, &md);
    if (r < 0 || EndsTree(rc->lastKey)) break;
  }

  FreeTreeLines(lines);
  rc->currentBoard = outer;
  return 0;
}

int RefreshTreeMenu(ReaderContext* rc) {
  if (rc->flags & FlagResume) return 0;
  Menu* md = rc->currentMenu;
  if (!md) return 0;
  int index = 0;
  for (MenuLine* l = md->firstLine; l; l = l->next, ++index) {
    const Article* a = LineArticle(l);
    // A marked article stops the search even when it has been read; if every article is read and
    // unmarked, the start falls back to the first line.
    if (!(a->flags & ArticleRead) || (a->flags & ArticleMarked)) {
      md->startIndex = index;
      return 0;
    }
  }
  md->startIndex = 0;
  return 0;
}

int RecolorTreeLines(ReaderContext* rc) {
  Menu* md = rc->currentMenu;
  if (!md || !md->currentLine) return 0;
  MenuLine* l = md->currentLine;
  // Steps back cursorRow lines, or to the head of the list if that comes first, then recolours
  // from there to the list's end.
  for (int i = 0; i < md->cursorRow && l->prev; ++i) l = l->prev;
  for (; l; l = l->next) {
    l->fg = ArticleColor(LineArticle(l));
    l->bg = 0;
  }
  return 0;
}
